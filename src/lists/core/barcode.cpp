/*
 * Turns a text into a Code 128 symbol with zint and rescales its vector bars so the narrowest bar
 * is one module and the first bar starts at zero. From these bars png() paints a one-bit image
 * with quiet zones, and barcodeImageHtml wraps that image in an img tag as a base64 data URL, with
 * the text in its alt attribute.
 */
#include "barcode.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <zint.h>

namespace vk {

namespace {

struct SymbolDeleter
{
    // Lets unique_ptr free the zint symbol on every return path.
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

QString attributeText(QString text)
{
    // The ampersand is replaced first; done later, it would turn the other entities into
    // "&amp;quot;" and the like.
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

} // namespace

Code128 Code128::encode(const QString &text)
{
    Code128 code;
    // An empty text yields an empty symbol without calling zint.
    if (text.isEmpty())
        return code;
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return code;
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0; // the number stands as text beside it
    const QByteArray utf8 = text.toUtf8();
    // Results at or above ZINT_ERROR and a missing vector count as failure; warnings below that
    // level are accepted.
    if (ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()),
                                          int(utf8.size()), 0)
            >= ZINT_ERROR
        || !symbol->vector) {
        return code;
    }
    // The vector is scaled; its narrowest bar is one module.
    double narrowest = 0;
    double left = 0;
    double right = 0;
    for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next) {
        // The first rectangle seeds the minimum; later ones can only lower it.
        narrowest = narrowest <= 0 ? rect->width : std::min<double>(narrowest, rect->width);
        // Left starts at the first rectangle's x while the list is still empty, then takes the
        // minimum.
        left = code.m_bars.isEmpty() ? rect->x : std::min<double>(left, rect->x);
        right = std::max<double>(right, rect->x + rect->width);
        code.m_bars.append({rect->x, rect->width});
    }
    // No rectangles, or none with a width, leave the symbol empty.
    if (narrowest <= 0) {
        code.m_bars.clear();
        return code;
    }
    // Example: with left 20 and narrowest 2, a bar at x 24 of width 4 becomes x 2, width 2
    // modules.
    for (Bar &bar : code.m_bars) {
        bar.x = (bar.x - left) / narrowest;
        bar.width /= narrowest;
    }
    // Bars are ordered left to right whatever order zint listed them in.
    std::sort(code.m_bars.begin(), code.m_bars.end(), [](const Bar &a, const Bar &b) { return a.x < b.x; });
    // The span from the left edge of the first bar to the right edge of the last, in modules.
    code.m_modules = (right - left) / narrowest;
    return code;
}

QByteArray Code128::png(int modulePixels, int heightPixels) const
{
    if (isEmpty())
        return QByteArray();
    // Example: 68 modules at 1 pixel a module give 68 + 2×10 = 88 pixels.
    const int width = int(std::lround(modulesWithQuietZones() * modulePixels));
    QImage image(width, heightPixels, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // Colour index 0 is white, so the whole image starts blank and only bar pixels are set to 1.
    image.fill(0);
    for (const Bar &bar : m_bars) {
        // Bars are shifted right by the left quiet zone; rounding each edge keeps neighbouring
        // bars from overlapping.
        const int from = int(std::lround((kQuietModules + bar.x) * modulePixels));
        const int to = int(std::lround((kQuietModules + bar.x + bar.width) * modulePixels));
        for (int y = 0; y < heightPixels; ++y) {
            // The x limit keeps a rounded right edge inside the image.
            for (int x = from; x < to && x < width; ++x)
                image.setPixel(x, y, 1);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString barcodeImageHtml(const QString &text)
{
    // Texts zint cannot encode give an empty string, and the caller then writes no image.
    const Code128 code = Code128::encode(text);
    if (code.isEmpty())
        return QString();
    // One pixel a module: the screen shows it at its size.
    return QStringLiteral("<img class=\"barcode\" alt=\"") + attributeText(text)
           + QStringLiteral("\" src=\"data:image/png;base64,") + QString::fromLatin1(code.png(1, 28).toBase64())
           + QStringLiteral("\">");
}

} // namespace vk
