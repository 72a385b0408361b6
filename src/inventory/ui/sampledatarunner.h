#pragma once

#include "inventory/core/sampledata.h"

#include <QObject>

class QPushButton;
class QWidget;

namespace vk {

class AppContext;

// "Probe-Daten erzeugen" of the menu's context menu: asks, then fills the
// protocol with sample bookings while the "Abbruch" button shows. The main
// window keeps one runner for the whole run, so the reduction switch goes on
// from one run to the next.
class SampleDataRunner : public QObject
{
    Q_OBJECT

public:
    // The hidden "Abbruch" button (btnAbbruch) is made as a child of
    // buttonParent; the main window puts it on the menu page.
    SampleDataRunner(AppContext &ctx, QWidget *buttonParent, QObject *parent = nullptr);

    QPushButton *abortButton() const { return m_abortButton; }
    bool isRunning() const { return m_running; }

    // popMenProbeDatenErzeugenClick: the number of bookings written, 0 when
    // the question was declined. A database error has been shown when
    // SilentAbort leaves; button and cursor are restored then too.
    int run();
    // btnAbbruchClick: the run stops at the next article.
    void requestAbort() { m_abortRequested = true; }

Q_SIGNALS:
    // "Eingetragen wird <article>..." for the status bar; empty at the end.
    void statusText(const QString &text);

private:
    bool beforeArticle(const QString &artnr);

    AppContext &m_ctx;
    SampleDataGenerator m_generator;
    QPushButton *m_abortButton;
    bool m_abortRequested = false;
    bool m_running = false;
};

} // namespace vk
