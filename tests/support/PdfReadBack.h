#pragma once
// Reading printed PDF files back with the poppler tools: page count (pdfinfo), text as laid
// out (pdftotext -layout), word boxes (pdftotext -bbox), fonts (pdffonts) and a page as an
// image (pdftoppm). A tool that fails or cannot be run fails the test.

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

// The number of pages; 0 when the file cannot be read.
int PdfPageCount(const QString& path);
// The size of the first page in points (pdfinfo); empty when it cannot be read.
QSizeF PdfPageSize(const QString& path);

// The text of each page as laid out, one entry per page, trailing blanks of each line cut.
std::vector<QStringList> PdfPageLines(const QString& path);
// The first page's lines; empty (and the test fails) when the file has no page, or none can be
// read.
QStringList PdfFirstPageLines(const QString& path);

// A word and its box in points from the top-left corner of the sheet (y downwards).
struct PdfWord {
    int page = 1;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};
void PrintTo(const PdfWord& w, std::ostream* os);
std::vector<PdfWord> PdfWords(const QString& path);
// The words of one line of text: those that read `first`, then the words that follow it on
// the same baseline. Empty (and the test fails) when `first` is not found.
std::vector<PdfWord> PdfLineStarting(const std::vector<PdfWord>& words, const QString& first, int page = 1);

// The fonts the file uses, by their PDF names without the subset prefix ("LiberationSerif-Bold").
QStringList PdfFonts(const QString& path);

// One page drawn at dpi dots per inch (so at 72 a pixel is a point of the sheet); also saved
// as a PNG at savePath when given.
QImage PdfPageImage(const QString& path, int page, int dpi = 72, const QString& savePath = QString());
