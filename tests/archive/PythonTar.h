#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

// Tars as other programs write them: Python's tarfile writes every form (ustar, GNU, pax) the way people's tools do.
// Without python3 (under Wine, say) the tests that need it are skipped.
// The interpreter itself, asked once: python3 on the path may be a wrapper script that costs far more than Python.
inline QString Python() {
    static const QString interpreter = [] {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            return QString();
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"), QStringLiteral("import sys; print(sys.executable)")});
        python.waitForFinished(60000);
        return QString::fromLocal8Bit(python.readAllStandardOutput().trimmed());
    }();
    return interpreter;
}

inline bool HavePython() {
    return !Python().isEmpty();
}

// What script (python3 source) prints given args, or nothing when it failed.
inline std::optional<QByteArray> RunPython(const char* script, const QStringList& args) {
    QProcess python;
    python.start(Python(), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return python.readAllStandardOutput();
}

// Writes tars: for each three arguments (a path, a form's name, a file) a tar of that form with the file as its
// messages.json.
constexpr const char* kWriteTar = R"(
import gzip, io, sys, tarfile

def noise(n, seed):
    return bytes(((i * 2654435761 + seed) >> 13) & 255 for i in range(n))

def tar(fmt, members, mode='w'):
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode=mode, format=fmt, encoding='utf-8') as tf:
        for name, data, *more in members:
            info = tarfile.TarInfo(name)
            info.size, info.mtime, info.mode, info.uname, info.gname = len(data), 1746014400, 0o644, 'me', 'me'
            for key, value in (more[0] if more else {}).items():
                setattr(info, key, value)
            tf.addfile(info, io.BytesIO(data) if data else None)
    return buf.getvalue()

long = 'media/' + 'x' * 140 + '.jpg'
foreign = ['media/\u0424\u043e\u0442\u043e \u20ac.jpg', 'media/' + '\u00fc' * 70 + '.png']
link = {'type': tarfile.SYMTYPE, 'linkname': 'media/' + 'y' * 120}
forms = {
    'ustar': lambda: tar(tarfile.USTAR_FORMAT,
                         [('media/1.jpg', noise(3000, 1)), ('messages.json', js), ('media/2.pdf', noise(700, 2))]),
    'pax long later name': lambda: tar(tarfile.PAX_FORMAT,
                                       [('messages.json', js), (long, noise(5000, 3)), ('media/a.png', b'png')]),
    'pax long first name': lambda: tar(tarfile.PAX_FORMAT,
                                       [(long, noise(5000, 3)), ('messages.json', js), ('media/a.png', b'png')]),
    'gnu long names': lambda: tar(tarfile.GNU_FORMAT,
                                  [('media', b'', {'type': tarfile.DIRTYPE, 'mode': 0o755}), (long, noise(600, 4)),
                                   ('messages.json', js), ('media/link', b'', link)]),
    'hard link': lambda: tar(tarfile.PAX_FORMAT,
                             [('media/a.jpg', noise(900, 5)), ('messages.json', js),
                              ('media/b.jpg', b'', {'type': tarfile.LNKTYPE, 'linkname': 'media/a.jpg'})]),
    'non-ascii pax': lambda: tar(tarfile.PAX_FORMAT,
                                 [(foreign[0], noise(100, 6)), ('messages.json', js), (foreign[1], noise(50, 7))]),
    'non-ascii gnu': lambda: tar(tarfile.GNU_FORMAT,
                                 [(foreign[0], noise(100, 6)), ('messages.json', js), (foreign[1], noise(50, 7))]),
    'gzip': lambda: gzip.compress(tar(tarfile.PAX_FORMAT, [('messages.json', js), (long, noise(5000, 3))])),
    'concatenated': lambda: tar(tarfile.USTAR_FORMAT, [('media/1.jpg', noise(700, 8))]) +
                            tar(tarfile.USTAR_FORMAT, [('messages.json', js), ('media/2.jpg', noise(900, 9))]),
}
args = sys.argv[1:]
for out, form, source in zip(args[0::3], args[1::3], args[2::3]):
    js = open(source, 'rb').read()
    open(out, 'wb').write(forms[form]())
)";

// For each tar named (gzipped or not, tars one after another read as one), a line for each member: its header's form
// (magic and type of its first header block, extended headers too), name, link, mode, owner, time, size and a hash
// of its bytes; messages.json without its size and bytes. A line "==" ends each tar's.
constexpr const char* kListTar = R"(
import gzip, hashlib, io, sys, tarfile
for path in sys.argv[1:]:
    raw = open(path, 'rb').read()
    if raw[:2] == b'\x1f\x8b':
        raw = gzip.decompress(raw)
    with tarfile.open(fileobj=io.BytesIO(raw), ignore_zeros=True, encoding='utf-8') as tf:
        for m in tf.getmembers():
            head = raw[m.offset:m.offset + 512]
            data = tf.extractfile(m).read() if m.isreg() else b''
            own = m.name == 'messages.json'
            print(repr((head[257:265], head[156:157], m.name, m.linkname, m.type, m.mode, m.uid, m.gid, m.uname,
                        m.gname, m.mtime, sorted(m.pax_headers.items()), '*' if own else m.size,
                        '*' if own else hashlib.sha1(data).hexdigest())))
    print('==')
)";
