#pragma once

class CHistory;
class QComboBox;
class QWidget;

// An editable combo box whose entries are only suggestions: what the user types
// stays as typed (no completion inline, no change of case on Enter); a list of
// the entries that begin with it may pop up, and only choosing one puts it in
// the box.
QComboBox* MakeEditableComboBox(QWidget* parent);

// Appends the history's non-empty texts, newest first, after what the box holds.
// The box's width no longer follows its entries.
void FillComboBox(const CHistory& history, QComboBox* comboBox);
