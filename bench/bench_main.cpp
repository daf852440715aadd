#include "app/App.h"
#include "platform/core/Memory.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// The benchmarks measure text in fonts and build list views, which need a QApplication;
// it runs on the offscreen platform unless told otherwise.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Memory as the program itself manages it, so that its saves and opens are timed as they run.
    KeepFreedMemoryForReuse();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The program's windows go while the application they belong to still exists.
    ResetApp();
    return 0;
}
