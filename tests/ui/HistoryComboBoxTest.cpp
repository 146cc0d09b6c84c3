/*
 * Tests FillComboBox with a history loaded from a hand-written file into a box that already holds
 * an item. It also tests MakeEditableComboBox by sending keys in a shown window, to check that
 * completion never replaces typed text unless a suggestion is chosen.
 */
#include "app/gui/HistoryComboBox.h"

#include "app/History.h"
#include "platform/BinaryWriter.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

TEST(HistoryComboBox, AppendsTheNonEmptyTextsNewestFirst)
{
    // An entry with an empty text only comes from a file.
    BinaryWriter writer;
    writer.writeBytes(QByteArray("VRH\0", 4));
    writer.writeUInt32(4);
    // Each record is a local time followed by a string. The middle record is empty.
    for (const char* text : {"/b", "", "/a"}) {
        writer.writeSystemTime(GetLocalTime());
        writer.writeString(QString::fromLatin1(text));
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("h.vrh")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(writer.data());
    file.close();

    CHistory history;
    history.SetCapacity(4);
    ASSERT_TRUE(history.Load(file.fileName()));
    QComboBox box;
    box.addItem(QStringLiteral("typed"));
    // Appended after the existing "typed" item. The empty entry is skipped and /b stays before /a.
    FillComboBox(history, &box);

    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    EXPECT_EQ(items.join(u'|').toStdString(), "typed|/b|/a");
}

// Qt's editable box completed "http://h/pkg/tool-1.2" to a whole address from
// the history, and the completed address was added.
TEST(HistoryComboBox, TypedTextStaysAsTypedAndOnlyAChosenSuggestionReplacesIt)
{
    const QString entry = QStringLiteral("http://h/pkg/tool-1.2.3.tar.gz");
    QWidget window;
    QComboBox* box = MakeEditableComboBox(&window);
    box->addItems({entry, QStringLiteral("http://h/UPPER")});
    box->setCurrentIndex(-1);
    int chosen = -1;
    QObject::connect(box, &QComboBox::activated, [&chosen](int index) { chosen = index; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit* edit = box->lineEdit();
    edit->setFocus();
    const auto* suggestions = edit->findChild<QCompleter*>();
    ASSERT_NE(suggestions, nullptr);
    // Keys go where a keyboard's would: to the suggestion list while it is up.
    const auto press = [&](Qt::Key key) {
        QWidget* popup = suggestions->popup();
        // Each key goes to the popup while it is visible, otherwise to the line edit.
        QTest::keyClick(popup->isVisible() ? popup : static_cast<QWidget*>(edit), key);
    };
    const auto type = [&](const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    };

    // A short prefix and a prefix of a full entry both stay as typed after Return, even with the
    // suggestion list up.
    for (const QString& prefix : {QStringLiteral("http://"), QStringLiteral("http://h/pkg/tool-1.2")}) {
        SCOPED_TRACE(prefix.toStdString());
        type(prefix);
        EXPECT_EQ(box->currentText(), prefix);
        EXPECT_TRUE(suggestions->popup()->isVisible()) << "the entries are still offered";
        press(Qt::Key_Return);
        EXPECT_EQ(box->currentText(), prefix);
    }

    type(QStringLiteral("http://h/upper"));
    press(Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("http://h/upper")) << "an entry that differs in case";

    type(QStringLiteral("http://h/p"));
    // Down only highlights an entry. The Return that follows chooses it, replacing the text and
    // reporting index 0 through activated.
    press(Qt::Key_Down);
    EXPECT_EQ(box->currentText(), QStringLiteral("http://h/p")) << "a highlighted entry is not yet chosen";
    press(Qt::Key_Return);
    EXPECT_EQ(box->currentText(), entry);
    EXPECT_EQ(chosen, 0) << "chosen as from the box's own list";
}
