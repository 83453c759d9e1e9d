#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <stdexcept>

class QFile;
class QIODevice;

// A write to the file failed while the buffer was flushed; what() carries the system's reason.
class TextFileError : public std::runtime_error {
public:
    explicit TextFileError(const QString& reason);
    QString Reason() const { return QString::fromUtf8(what()); }
};

// The file, its encoding and the output buffer shared by the text file classes.
class CTextFileBase {
public:
    enum TextEncoding { EncodingAnsi = 0, EncodingUtf16Be = 1, EncodingUtf16Le = 2, EncodingUtf8 = 3 };
    static constexpr int kBufferSize = 1024;

    CTextFileBase();
    virtual ~CTextFileBase();
    CTextFileBase(const CTextFileBase&) = delete;
    CTextFileBase& operator=(const CTextFileBase&) = delete;

    bool IsOpen() const;
    virtual void Close();

    TextEncoding GetEncoding() const { return encoding; }
    // Replacement byte for characters the ANSI codec cannot represent; 0 uses the codec's own.
    void SetDefaultChar(char c) { defaultChar = c; }
    bool UsedDefaultChar() const { return usedDefaultChar; }

protected:
    TextEncoding encoding = EncodingAnsi;
    QIODevice* device = nullptr;      // what is written to; null once closed
    std::unique_ptr<QFile> ownedFile; // set when the writer opened the file itself
    char buffer[kBufferSize];
    int bufferPos = -1;    // index of the last byte held, -1 when empty
    unsigned codePage = 0; // 0: the system's default ANSI code page
    char defaultChar = 0;
    bool usedDefaultChar = false;
};

// Opens a file for writing and stores UTF-16 text in the chosen encoding, starting a new file with its mark.
class TextFileWriter : public CTextFileBase {
public:
    static constexpr unsigned modeCreate = 0x1000, modeWrite = 0x0001, modeReadWrite = 0x0002, modeNoTruncate = 0x2000;

    // Never throws for a file that cannot be opened: the writer stays closed and IsOpen() tells.
    TextFileWriter(const QString& path, unsigned openFlags, TextEncoding encoding);
    // Writes into a device its caller opened for writing (unbuffered, so a failure surfaces at the flush that caused
    // it), starting with the mark. Close writes out the buffer and lets go of the device without closing it.
    TextFileWriter(QIODevice& target, TextEncoding encoding);
    ~TextFileWriter() override;

    // Each may flush a full buffer and then throws TextFileError when the file refuses the bytes.
    TextFileWriter& Write(const QString& text) { return Write(QStringView(text)); }
    TextFileWriter& Write(const char16_t* text); // null-terminated
    TextFileWriter& Write(QStringView text);
    void WriteNewLine();

    // Writes out the buffer and closes the file (or lets go of the device); that happens even when the last write
    // throws.
    void Close() override;

    // The reason the file could not be opened, empty when it is open.
    QString OpenError() const { return openError; }

private:
    void PutByte(unsigned char b) {
        if (bufferPos == kBufferSize - 1)
            Flush();
        buffer[++bufferPos] = static_cast<char>(b);
    }
    void PutUnit(char16_t u);
    void PutUtf8(const char16_t* text, qsizetype length);
    void PutAnsi(QStringView text);
    void Flush();
    void WriteByteOrderMark();

    QString openError;
};
