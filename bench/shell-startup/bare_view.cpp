// The start-up benchmark's reference: a bare Qt WebEngine view loading a built page from disk.
//   vessra-bare-view <path of index.html>
// Prints "loaded ok <ms> ms" when the page has loaded and "root <n>" (the elements the front end rendered
// into #root), then exits.

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: vessra-bare-view <index.html>\n");
    return 2;
  }
  QWebEngineView view;
  view.resize(1200, 800);
  QObject::connect(&view, &QWebEngineView::loadFinished, &app, [&sinceStart, &view](bool ok) {
    std::printf("loaded %s %lld ms\n", ok ? "ok" : "failed", static_cast<long long>(sinceStart.elapsed()));
    std::fflush(stdout);
    // Tells the benchmark whether the front end really ran (rendered into #root).
    view.page()->runJavaScript(QStringLiteral("document.getElementById('root')?.childElementCount ?? -1"),
                               [](const QVariant& count) {
                                 std::printf("root %d\n", count.toInt());
                                 std::fflush(stdout);
                                 QCoreApplication::quit();
                               });
  });
  view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
  view.show();
  return QApplication::exec();
}
