// Reads one file through a PDF reader helper and waits for it, for the test that kills this
// process meanwhile: `pdf_reading_host HELPER FILE`.

#include "kit/PdfReaderProcess.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    bw::PdfReaderProcess reader;
    reader.program = QString::fromLocal8Bit(argv[1]);
    reader.read(QString::fromLocal8Bit(argv[2]));
    return 0;
}
