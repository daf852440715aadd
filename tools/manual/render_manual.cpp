// Builds the user manual: render_manual CHAPTER-FOLDER OUTPUT.pdf [VERSION]
// The chapters are the folder's NN-name.md files in file-name order, their pictures relative to
// the folder; "00-title.md" is the title page, where "@VERSION@" stands for the version given.

#include "ManualRenderer.h"
#include "ManualText.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Fonts are all it needs of a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "usage: render_manual CHAPTER-FOLDER OUTPUT.pdf [VERSION]\n");
        return 2;
    }
    QString error;
    ManualSource source = ReadManualFolder(args[1], &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "render_manual: %s\n", qPrintable(error));
        return 1;
    }
    // A mark that the page could read two ways stops the build, before the manual is written.
    int faults = 0;
    auto check = [&](const QString& file, const QString& markdown) {
        for (const ManualTextFault& f : ReadManualText(markdown).faults) {
            std::fprintf(stderr, "%s:%d: %s\n", qPrintable(QDir(args[1]).filePath(file)), f.line,
                         qPrintable(f.message));
            ++faults;
        }
    };
    check(QStringLiteral("00-title.md"), source.titlePage);
    for (qsizetype i = 0; i < source.chapters.size(); ++i) check(source.chapterFiles[i], source.chapters[i]);
    if (faults > 0) return 1;
    source.titlePage.replace(QStringLiteral("@VERSION@"), args.size() > 3 ? args[3] : QString());
    const ManualOutcome outcome = RenderManual(source, args[2]);
    for (const QString& name : outcome.missingPictures)
        std::fprintf(stderr, "render_manual: warning: picture %s is missing\n", qPrintable(name));
    if (!outcome.error.isEmpty()) {
        std::fprintf(stderr, "render_manual: %s\n", qPrintable(outcome.error));
        return 1;
    }
    return 0;
}
