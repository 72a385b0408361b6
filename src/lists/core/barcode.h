#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vk {

// A Code 128 symbol as the hand scanners read it: its bars in modules (the
// narrowest bar is one module wide), encoded by the zint library.
class Code128
{
public:
    // The symbol of the text; empty when the text is empty or cannot be
    // encoded in Code 128.
    static Code128 encode(const QString &text);

    struct Bar
    {
        double x = 0;     // from the first bar, in modules
        double width = 0; // in modules
    };

    bool isEmpty() const { return m_bars.isEmpty(); }
    const QList<Bar> &bars() const { return m_bars; }
    // The bars' width in modules, without the quiet zones.
    double modules() const { return m_modules; }
    // The white space a scanner needs either side, in modules.
    static constexpr double kQuietModules = 10;
    double modulesWithQuietZones() const { return m_modules + 2 * kQuietModules; }

    // A black-on-white PNG of the symbol with its quiet zones, each module
    // the given pixels wide, for the screen.
    QByteArray png(int modulePixels, int heightPixels) const;

private:
    QList<Bar> m_bars;
    double m_modules = 0;
};

// The HTML of the barcode for a list cell: an image the viewer shows
// (a data URL) marked with the encoded text, from which the paper
// layout draws the bars itself. Empty when the text has no barcode.
QString barcodeImageHtml(const QString &text);

} // namespace vk
