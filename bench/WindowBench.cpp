// Times the window on a generated full-size collection (tarvelin_bench_generate DIR): the start-up to a
// filled list, the part of it that comes after the scan (the list's lines, the totals and the filter),
// and a refilter after a keystroke in the filter box. Run offscreen:
//
//   QT_QPA_PLATFORM=offscreen tarvelin_bench_window DIR [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "BenchSupport.h"
#include "app/AppState.h"
#include "app/Jobs.h"
#include "gui/Prompts.h"
#include "gui/QtMainWindow.h"

namespace {

using tarvelin::Answer;

// Prompts that nobody answers: every question is "OK", every chooser cancelled.
class SilentPrompts : public tarvelin::Prompts {
public:
    Answer Message(QWidget*, const QString& text, const QString&, tarvelin::MessageStyle, const QString&) override {
        std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
        return Answer::Ok;
    }
    QString ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    QString ChooseFile(QWidget*, const QString&, bool) override { return {}; }
    QString ChooseSaveFile(QWidget*, const QString&, const QString&) override { return {}; }
    QAction* ChooseFromMenu(QMenu&, const QPoint&) override { return nullptr; }
    int RunDialog(QDialog&) override { return 0; }
    bool OpenWithDesktop(const QString&) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
    const auto args = tarvelin::bench::ReadBenchArgs(argc, argv);
    if (!args) return 2;
    QApplication application(argc, argv);
    const std::string& dir = args->dir;
    const int runs = args->runs;
    SilentPrompts prompts;

    int roms = 0;
    const double startUp = tarvelin::bench::Best(runs, [&] {
        tarvelin::AppState state = tarvelin::AppState::ForProgramDir(dir);
        tarvelin::QtMainWindow window(state, prompts, dir);
        window.show();
        window.StartUp();
        window.WaitForJob();
        roms = state.catalogue.count();
        window.hide();
    });

    tarvelin::AppState state = tarvelin::AppState::ForProgramDir(dir);
    tarvelin::QtMainWindow window(state, prompts, dir);
    window.show();
    window.StartUp();
    window.WaitForJob();
    // What the window does once the scan has ended: the list's lines, its selection, the totals and
    // the filter.
    // Painted too: ready means on the screen.
    const double afterScan = tarvelin::bench::Best(runs, [&] {
        window.RefreshRomList();
        QCoreApplication::processEvents();
        window.repaint();
    });

    auto* filter = window.findChild<QLineEdit*>(QStringLiteral("filter"));
    // A letter that most lines hold, a second one that hides most of them, and back to all lines.
    double refilter = 0;
    for (const auto& keys : {std::pair<Qt::Key, char>{Qt::Key_A, 'a'}, {Qt::Key_Q, 'q'}}) {
        refilter = std::max(refilter, tarvelin::bench::Best(runs, [&] {
                                          QTest::keyClick(filter, keys.second);
                                          window.repaint();
                                          QTest::keyClick(filter, Qt::Key_Backspace);
                                          window.repaint();
                                      }) / 2);
    }
    // What a keystroke left in sight, to show that it filtered.
    QTest::keyClick(filter, 'q');
    auto* count = window.findChild<QLabel*>(QStringLiteral("notTaken"));
    const std::string shown = count->text().toStdString();
    filter->clear();
    window.close();

    using tarvelin::bench::Row;
    std::printf("window on %s: %d ROMs; best of %d runs\n", dir.c_str(), roms, runs);
    // The aims are times, not ratios: each is its own anchor.
    Row("window: start-up to a filled list", startUp, "s", "(the scan included; no aim)", startUp, 0);
    Row("window: ready after the scan", afterScan, "s", "the aim, 1 s", 1.0, 1.0);
    Row("window: refilter after a keystroke", refilter, "s", "the aim, 50 ms", 0.050, 1.0);
    std::printf("(after typing \"q\": %s)\n", shown.c_str());
    return 0;
}
