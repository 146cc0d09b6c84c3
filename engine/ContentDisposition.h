#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The file names a Content-Disposition value offers, not yet made safe, the
// preferred one first:
// - filename* (RFC 6266 and RFC 5987: charset'language'value, the charset UTF-8
//   or ISO-8859-1 in any case, the value visible ASCII with "%" escapes),
//   decoded; left out when malformed, so that filename stands in for it;
// - filename (in any case): a quoted string up to its next double quote (left
//   out without one), or a token as it stands, its percent escapes decoded
//   where they form characters a name may hold (DecodedNameEscapes).
// Parameters end at semicolons outside quoted strings; the first of a name counts.
QStringList DispositionFileNames(QStringView header);
