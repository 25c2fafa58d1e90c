#pragma once

#include "kit/PdfReaderProcess.h"

namespace bw::testing {

// A build with AddressSanitizer reads PDFs without a memory limit (see PdfReaderProcess): the
// tests of what the limit does skip there.
#ifdef __SANITIZE_ADDRESS__
constexpr bool pdfReadingHasMemoryLimit = false;
#else
constexpr bool pdfReadingHasMemoryLimit = true;
#endif

// The PDF reader helper this build made, with the standard limits unless a test sets its own.
inline PdfReaderProcess builtPdfReader()
{
    PdfReaderProcess reader;
    reader.program = QStringLiteral(BW_PDF_READER);
    return reader;
}

} // namespace bw::testing
