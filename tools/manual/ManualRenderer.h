#pragma once
// Turns the manual's chapters (Markdown, with pictures) into one PDF: a title page, a list of
// contents with page numbers, then the chapters, each from a new page, with the page number at
// the foot of every page but the title page.

#include <QList>
#include <QString>
#include <QStringList>

struct ManualSource {
    // The title page's text (Markdown); empty for a title page of "Tessivar Manual" alone.
    QString titlePage;
    // The chapters, in the order they are printed.
    QStringList chapters;
    // Their file names, in the same order, for messages about them.
    QStringList chapterFiles;
    // The folder that picture paths in the chapters are relative to.
    QString baseFolder;
};

// What went into the PDF, for the caller to report.
struct ManualOutcome {
    QString error;  // empty when the PDF was written
    int pages = 0;
    QStringList missingPictures;
};

// Reads the chapters of a folder: its "NN-name.md" files in file-name order; a file named
// "00-title.md" is the title page.
ManualSource ReadManualFolder(const QString& folder, QString* error);

// Lays the manual out on US Letter and writes it to pdfPath (whole or not at all).
ManualOutcome RenderManual(const ManualSource& source, const QString& pdfPath);
