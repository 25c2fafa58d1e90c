// brindlewick-pdf-reader SOCKET: reads PDF statements for the application, each in a process
// of its own, the way the application would read them itself (readPdfStatement). Started by
// PdfReaderSession, which sets its limits; see PdfReaderHelper for what it does.

#include "kit/PdfReaderHelper.h"
#include "kit/PdfStatementReader.h"

int main(int argc, char **argv)
{
    return bw::PdfReaderHelper::serve(argc, argv, bw::readPdfStatement);
}
