#pragma once

struct archive;

// Sets writer to write a tar in the form of one read as readFormat (archive_format of its first header; 0 when it
// had none): GNU stays GNU and pax stays pax. A plain ustar header may begin a pax tar, and a ustar tar may gain a
// name longer than ustar holds, so ustar is written as restricted pax: the very same ustar headers where no
// extension is needed, an extended header only where one is.
void SetWriteFormatLike(struct archive* writer, int readFormat);
