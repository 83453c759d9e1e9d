/*
 * Encodes UTF-16 text into a fixed 1024-byte buffer and hands it in blocks to a QIODevice, either
 * a file opened here or one lent by the caller. Text passes from Write through the encoder of the
 * chosen encoding, and a full buffer is flushed before the next byte goes in. A failed write
 * therefore surfaces at some later Write or at Close, not at the call that supplied the text.
 * Callers that need to know the data was accepted must call Close themselves, since the destructor
 * swallows the error.
 */
#include "export/TextFileWriter.h"

#include "platform/AnsiCodePage.h"

#include <QFile>
#include <algorithm>

// The reason is stored as UTF-8, which Reason() turns back into a QString.
TextFileError::TextFileError(const QString& reason) : std::runtime_error(reason.toStdString()) {}

CTextFileBase::CTextFileBase() = default;

CTextFileBase::~CTextFileBase() {
    // Only the base part is left here: nothing can be flushed any more, so closing cannot throw.
    CTextFileBase::Close();
}

bool CTextFileBase::IsOpen() const {
    return device && device->isOpen();
}

// The pointer goes first because it may point at the file destroyed below. A device lent by the
// caller is only forgotten and stays open.
void CTextFileBase::Close() {
    device = nullptr;
    if (ownedFile) {
        ownedFile->close();
        ownedFile.reset();
    }
}

// modeCreate with modeWrite gives a truncated new file; modeWrite alone requires an existing file
// and appends to it. A failure leaves device null, which turns the later writes into no-ops.
TextFileWriter::TextFileWriter(const QString& path, unsigned openFlags, TextEncoding textEncoding) {
    auto file = std::make_unique<QFile>(path);
    bufferPos = -1;
    encoding = textEncoding;

    const bool keepContents = (openFlags & modeNoTruncate) != 0;
    // Unbuffered: every full block reaches the system at once, so a failure surfaces at the flush that caused it.
    QIODevice::OpenMode mode = QIODevice::Unbuffered;
    if (openFlags & modeReadWrite)
        mode |= QIODevice::ReadWrite;
    else if (openFlags & modeWrite)
        mode |= QIODevice::WriteOnly;
    if (!(openFlags & modeCreate))
        mode |= QIODevice::ExistingOnly;
    if ((openFlags & modeCreate) && !keepContents)
        mode |= QIODevice::Truncate;
    else if (!(mode & QIODevice::ReadOnly))
        mode |= QIODevice::Append; // a write-only QFile truncates unless told otherwise

    const bool writable = (mode & QIODevice::WriteOnly) != 0;
    // Flags with neither write mode are turned down before open runs, so nothing is created or
    // truncated for them.
    if (!writable || !file->open(mode)) {
        openError = writable ? file->errorString() : QStringLiteral("not opened for writing");
        return;
    }
    ownedFile = std::move(file);
    device = ownedFile.get();
    // Contents that are kept already have their start, so a mark is added to them only when the
    // file is empty.
    if (!keepContents || ownedFile->size() == 0)
        WriteByteOrderMark();
    // Opening for reading and writing starts at position 0, where new text would overwrite kept
    // contents. The mark is still in the buffer here, so nothing has been written before the seek.
    if (!ownedFile->isSequential())
        ownedFile->seek(ownedFile->size());
}

TextFileWriter::TextFileWriter(QIODevice& target, TextEncoding textEncoding) {
    encoding = textEncoding;
    if (!target.isWritable()) {
        openError = QStringLiteral("not opened for writing");
        return;
    }
    device = &target;
    // This only fills the empty buffer, so the constructor cannot throw a write error.
    WriteByteOrderMark();
}

TextFileWriter::~TextFileWriter() {
    try {
        Close();
    } catch (...) {
        // The file is closed by now; a caller that needs the outcome calls Close itself.
    }
}

void TextFileWriter::Close() {
    if (IsOpen()) {
        try {
            Flush();
        } catch (...) {
            // With the device gone, the destructor that runs later finds the writer closed and
            // does not try the write again.
            CTextFileBase::Close();
            throw;
        }
    }
    CTextFileBase::Close();
}

TextFileWriter& TextFileWriter::Write(const char16_t* text) {
    if (!text)
        return *this;
    qsizetype length = 0;
    while (text[length])
        ++length;
    return Write(QStringView(text, length));
}

TextFileWriter& TextFileWriter::Write(QStringView text) {
    if (text.isEmpty() || !device) // the device is held only while the file is open
        return *this;
    // UTF-8 gets the text as a whole because surrogate pairs must be joined. A pair split over two
    // Write calls becomes two U+FFFD characters.
    switch (encoding) {
    case EncodingUtf8:
        PutUtf8(text.utf16(), text.size());
        break;
    case EncodingAnsi:
        PutAnsi(text);
        break;
    case EncodingUtf16Be:
    case EncodingUtf16Le:
        for (const QChar c : text)
            PutUnit(c.unicode());
        break;
    }
    return *this;
}

void TextFileWriter::WriteNewLine() {
    if (!device)
        return;
    // Goes through PutUnit so that the line end takes two bytes per character in UTF-16 and one in
    // the other encodings.
    PutUnit(u'\r');
    PutUnit(u'\n');
}

void TextFileWriter::PutUnit(char16_t u) {
    switch (encoding) {
    case EncodingUtf16Be:
        PutByte(static_cast<unsigned char>(u >> 8));
        PutByte(static_cast<unsigned char>(u & 0xFF));
        break;
    case EncodingUtf16Le:
        PutByte(static_cast<unsigned char>(u & 0xFF));
        PutByte(static_cast<unsigned char>(u >> 8));
        break;
    case EncodingUtf8:
    case EncodingAnsi: // line ends only; text goes through PutAnsi
        if (u >= 0xD800 && u <= 0xDFFF)
            u = 0xFFFD; // a surrogate without its partner
        // The lead byte tells the length and each further byte carries six bits: U+00E9 becomes C3
        // A9, and U+20AC becomes E2 82 AC.
        if (u < 0x80) {
            PutByte(static_cast<unsigned char>(u));
        } else if (u < 0x800) {
            PutByte(static_cast<unsigned char>(0xC0 | (u >> 6)));
            PutByte(static_cast<unsigned char>(0x80 | (u & 0x3F)));
        } else {
            PutByte(static_cast<unsigned char>(0xE0 | (u >> 12)));
            PutByte(static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F)));
            PutByte(static_cast<unsigned char>(0x80 | (u & 0x3F)));
        }
        break;
    }
}

void TextFileWriter::PutUtf8(const char16_t* text, qsizetype length) {
    qsizetype i = 0;
    while (i < length) {
        const char16_t u = text[i];
        if (u < 0x80) {
            // Most text is ASCII: copy a run straight into the buffer, flushing only when a byte finds it full.
            if (bufferPos == kBufferSize - 1)
                Flush();
            // Limits the run to the free bytes: with bufferPos at 1000, 23 bytes fit, at 1001 to
            // 1023. The outer loop comes back for the rest after a flush.
            const qsizetype end = std::min(length, i + (kBufferSize - 1 - bufferPos));
            char* out = buffer + bufferPos + 1;
            const qsizetype start = i;
            while (i < end && text[i] < 0x80)
                *out++ = static_cast<char>(text[i++]);
            // The copy bypassed PutByte, so the position has to catch up before anything else is
            // buffered.
            bufferPos += static_cast<int>(i - start);
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0xF400 + 0x200 + 0x10000 =
            // 0x1F600, written as F0 9F 98 80.
            const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            i += 2;
            PutByte(static_cast<unsigned char>(0xF0 | (c >> 18)));
            PutByte(static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F)));
            PutByte(static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
            PutByte(static_cast<unsigned char>(0x80 | (c & 0x3F)));
        } else {
            PutUnit(u);
            ++i;
        }
    }
}

void TextFileWriter::PutAnsi(QStringView text) {
    const QByteArray bytes = ToCodePage(text, codePage, defaultChar, usedDefaultChar);
    for (const char byte : bytes)
        PutByte(static_cast<unsigned char>(byte));
}

void TextFileWriter::Flush() {
    if (bufferPos < 0 || !device)
        return;
    const qint64 size = bufferPos + 1;
    bufferPos = -1; // a block the file refused is lost either way
    // A short write counts as a failure too, since the remaining bytes are no longer held.
    if (device->write(buffer, size) != size)
        throw TextFileError(device->errorString());
}

void TextFileWriter::WriteByteOrderMark() {
    switch (encoding) {
    case EncodingUtf8:
        PutByte(0xEF);
        PutByte(0xBB);
        PutByte(0xBF);
        break;
    case EncodingUtf16Be:
    case EncodingUtf16Le:
        // PutUnit orders the bytes, so the same value comes out as FE FF or FF FE.
        PutUnit(0xFEFF);
        break;
    case EncodingAnsi:
        break;
    }
}
