#pragma once

#include <QString>
#include <QStringView>

inline constexpr qsizetype kPercentEscapeUnits = 3; // "%XX"

// How many units of text, from at, are percent escapes ("%" and two hex digits)
// that follow one another; 0 when none starts there.
qsizetype PercentEscapeRun(QStringView text, qsizetype at);

// A name as a person reads it: its percent escapes decoded where they form UTF-8
// characters that a file name may hold. Escapes of "/", NUL and other control
// characters, and bytes that form no character, stay as they are.
QString DecodedNameEscapes(QStringView name);
