/*
 * Runs the "Seite einrichten" dialog for the four print margins and the orientation, with every
 * widget placed by fixed geometry. setPageSetup fills the dialog from a PageSetup and pageSetup
 * reads it back. A white frame stands for the sheet: ShowOrientationSample sets it upright or
 * across at construction, on every toggle of the portrait button, after setPageSetup and on each
 * show. Each margin box is a MarginSpinBox limited to 0 to 5 cm.
 */
#include "dlgseiteeinrichten.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace vk {

namespace {

// Arrow keys step by 0.2 cm, page keys by a whole centimetre.
class MarginSpinBox : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    // Page Up and Page Down step by ten single steps, so ten or more counts as a page key.
    // Example: from 1.4, Page Up gives 2.4 and the Up arrow gives 1.6. setValue clamps both to the
    // 0 to 5 range.
    void stepBy(int steps) override
    {
        if (std::abs(steps) >= 10)
            setValue(value() + (steps > 0 ? 1.0 : -1.0));
        else
            QDoubleSpinBox::stepBy(steps);
    }
};

} // namespace

TDlgSeiteEinrichten::TDlgSeiteEinrichten(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgSeiteEinrichten"));
    setWindowTitle(QStringLiteral("Seite einrichten"));
    // A fixed dialog: the sample sheet has its places on it.
    setFixedSize(410, 300);
    // The rows are 38 pixels apart: rows 0 to 3 sit at y 16, 54, 92 and 130.
    m_top = marginEdit(QStringLiteral("seditSeiteRandOben"), QStringLiteral("Rand &oben:"), 0);
    m_left = marginEdit(QStringLiteral("seditSeiteRandLinks"), QStringLiteral("Rand &links:"), 1);
    m_right = marginEdit(QStringLiteral("seditSeiteRandRechts"), QStringLiteral("Rand &rechts:"), 2);
    m_bottom = marginEdit(QStringLiteral("seditSeiteRandUnten"), QStringLiteral("Rand &unten:"), 3);
    // The unit note sits below the fourth margin row.
    auto *unit = new QLabel(QStringLiteral("Alle Angaben in cm"), this);
    unit->setGeometry(12, 176, 140, 20);

    auto *orientation = new QGroupBox(QStringLiteral("Ausrichtung"), this);
    orientation->setObjectName(QStringLiteral("rgrpSeiteOrientation"));
    orientation->setGeometry(160, 12, 238, 64);
    auto *columns = new QHBoxLayout(orientation);
    m_portrait = new QRadioButton(QStringLiteral("&Hochformat"), orientation);
    m_portrait->setObjectName(QStringLiteral("rbSeiteHochformat"));
    m_landscape = new QRadioButton(QStringLiteral("&Querformat"), orientation);
    m_landscape->setObjectName(QStringLiteral("rbSeiteQuerformat"));
    columns->addWidget(m_portrait);
    columns->addWidget(m_landscape);
    // The group keeps exactly one of the two buttons checked.
    auto *group = new QButtonGroup(this);
    group->addButton(m_portrait);
    group->addButton(m_landscape);
    m_portrait->setChecked(true);
    // Each change of orientation toggles the portrait button, so this one connection covers both
    // directions.
    connect(m_portrait, &QRadioButton::toggled, this, &TDlgSeiteEinrichten::ShowOrientationSample);

    m_sample = new QFrame(this);
    m_sample->setObjectName(QStringLiteral("panSeitenFmtBsp"));
    m_sample->setFrameShape(QFrame::Box);
    m_sample->setAutoFillBackground(true);
    // The frame fills its background, so the white window colour paints the whole sample sheet.
    QPalette white = m_sample->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_sample->setPalette(white);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnSeiteOk"));
    ok->setDefault(true);
    ok->setGeometry(12, 262, 90, 28);
    auto *cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    cancel->setObjectName(QStringLiteral("btnSeiteAbbruch"));
    cancel->setGeometry(108, 262, 90, 28);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Places the sheet for the portrait default before the dialog is first shown.
    ShowOrientationSample();
}

QDoubleSpinBox *TDlgSeiteEinrichten::marginEdit(const QString &name, const QString &label, int row)
{
    auto *edit = new MarginSpinBox(this);
    edit->setObjectName(name);
    edit->setDecimals(2);
    // setPageSetup clamps stored margins outside 0 to 5 cm to these bounds.
    edit->setRange(0.0, 5.0);
    edit->setSingleStep(0.2);
    // Centimetres as German users write them, with a decimal comma.
    edit->setLocale(QLocale(QLocale::German, QLocale::Germany));
    // Uses the same row spacing as its label, so the label and the box line up.
    edit->setGeometry(92, 16 + row * 38, 60, 26);
    auto *caption = new QLabel(label, this);
    // The buddy lets the label's mnemonic, such as Alt+O, move focus to this box.
    caption->setBuddy(edit);
    caption->setGeometry(12, 16 + row * 38, 78, 26);
    return edit;
}

void TDlgSeiteEinrichten::setPageSetup(const PageSetup &setup)
{
    m_top->setValue(setup.marginTop);
    m_left->setValue(setup.marginLeft);
    m_right->setValue(setup.marginRight);
    m_bottom->setValue(setup.marginBottom);
    (setup.landscape ? m_landscape : m_portrait)->setChecked(true);
    // Called directly because checking a button that is already checked emits no toggled signal.
    ShowOrientationSample();
}

PageSetup TDlgSeiteEinrichten::pageSetup() const
{
    PageSetup setup;
    setup.marginTop = m_top->value();
    setup.marginLeft = m_left->value();
    setup.marginRight = m_right->value();
    setup.marginBottom = m_bottom->value();
    setup.landscape = m_landscape->isChecked();
    // A setup read from this dialog always counts as having its orientation chosen.
    setup.orientationChosen = true;
    return setup;
}

void TDlgSeiteEinrichten::ShowOrientationSample()
{
    // Both shapes are 100 by 130 pixels, turned, and lie at about the same centre.
    if (m_landscape->isChecked())
        m_sample->setGeometry(160, 128, 130, 100);
    else
        m_sample->setGeometry(176, 116, 100, 130);
}

// Lays out the sample again before each show.
void TDlgSeiteEinrichten::showEvent(QShowEvent *event)
{
    ShowOrientationSample();
    QDialog::showEvent(event);
}

} // namespace vk
