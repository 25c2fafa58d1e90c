#pragma once

#include "kit/PdfReaderProcess.h"

namespace bw::testing {

// The PDF reader helper this build made, with the standard limits unless a test sets its own.
inline PdfReaderProcess builtPdfReader()
{
    PdfReaderProcess reader;
    reader.program = QStringLiteral(BW_PDF_READER);
    return reader;
}

} // namespace bw::testing
