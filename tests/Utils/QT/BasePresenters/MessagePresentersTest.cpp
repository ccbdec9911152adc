/*
 * Drives a dialog presenter and a messages presenter through small subclasses and compares what
 * observers record. In the dialog tests the receivers and the visibility handler write to one
 * string log, so its order shows when hiding, direct receivers and the pending receiver take their
 * turn. The case table arms an action after the dialog is shown, clicks up to three times and
 * compares the log. The messages tests read texts and types through getters, and both presenters
 * are also read from QML.
 */
#include "Utils/QT/BasePresenters/MessageDialogPresenter.h"
#include "Utils/QT/BasePresenters/MessagesPresenter.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using ZOV::MessageDialogButton;
using ZOV::MessageDialogPresenter;

namespace
{
struct Clicks : ZOV::Receiver<ZOV::IMessageDialogCallback>
{
    explicit Clicks(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnButtonClicked(uint32_t code) override
    {
        m_log.push_back(m_name + " " + std::to_string(code));
        // The action is moved out of the member before it is called. It therefore runs once even
        // if it causes another click on this receiver, and an action that destroys this receiver
        // does not destroy the function being run. No member may be touched after the call.
        if (action)
            std::exchange(action, nullptr)();
    }
    std::function<void()> action;
    std::vector<std::string>& m_log;
    std::string m_name;
};

// The application's side: shows the dialog with OK (1) and Cancel (2) and subscribes a pending callback.
class Dialog : public MessageDialogPresenter
{
public:
    Dialog()
    {
        m_buttons.InsertItems({std::make_shared<MessageDialogButton>(1, "OK", this),
                               std::make_shared<MessageDialogButton>(2, "Cancel", this)},
                              0);
    }
    void Show(ZOV::Receiver<ZOV::IMessageDialogCallback>* pending)
    {
        // The flag is set before the signal so that a handler reading it sees the new state. The
        // receiver joins after the signal, so "shown" is logged before "N 1".
        m_visible = true;
        emit visibleChanged(true);
        if (pending != nullptr)
        {
            m_callbacks.AddReceiver(pending);
            m_pending_callback.Attach(pending);
        }
    }
    MessageDialogButton& Button(int row)
    {
        return *static_cast<MessageDialogButton*>(m_buttons.getItem(row));
    }
};

// Records the clicks of a direct receiver D, subscribed first, and of the pending receiver P.
struct DialogFixture
{
    DialogFixture()
    {
        dialog->Callbacks().AddReceiver(direct);
        QObject::connect(dialog.get(), &MessageDialogPresenter::visibleChanged,
                         [this](bool visible) { log.push_back(visible ? "shown" : "hidden"); });
    }
    // Declared first because the receivers keep a reference to it and the visibility handler
    // writes to it; members are destroyed in reverse order, so it outlives them.
    std::vector<std::string> log;
    std::unique_ptr<Dialog> dialog = std::make_unique<Dialog>();
    Clicks direct{log, "D"};
    std::unique_ptr<Clicks> pending = std::make_unique<Clicks>(log, "P");
    std::unique_ptr<Clicks> next;
};
} // namespace

TEST(MessageDialogPresenter, ClicksAndTheirReentrancy)
{
    using Strings = std::vector<std::string>;
    struct Case
    {
        const char* what;
        std::function<void(DialogFixture&)> arrange;
        Strings log; // after showing with P pending and three clicks: OK, Cancel, code 3
    };
    const std::vector<Case> cases = {
        {"plain", [](DialogFixture&) {}, {"hidden", "D 1", "P 1", "D 2", "D 3"}},
        {"a receiver destroys the dialog",
         [](DialogFixture& f)
         {
             f.direct.action = [&f]
             {
                 // The dialog dies while it is still notifying: D has been told, P must not be,
                 // and the later clicks are skipped because the pointer is null.
                 f.dialog.reset();
             };
         },
         {"hidden", "D 1"}},
        {"the pending receiver destroys the dialog",
         [](DialogFixture& f)
         {
             f.pending->action = [&f]
             {
                 f.dialog.reset();
             };
         },
         {"hidden", "D 1", "P 1"}},
        {"a view destroys the dialog as it hides",
         [](DialogFixture& f)
         {
             // The fixture's handler was connected earlier, so it logs "hidden" first. This one
             // then destroys the dialog inside its own signal, before the receivers are told, so
             // not even "D 1" may follow.
             QObject::connect(f.dialog.get(), &MessageDialogPresenter::visibleChanged, f.dialog.get(),
                              [&f](bool visible)
                              {
                                  if (!visible)
                                      f.dialog.reset();
                              });
         },
         {"hidden"}},
        {"the pending receiver destroys itself",
         [](DialogFixture& f)
         {
             f.pending->action = [&f]
             {
                 f.pending.reset();
             };
         },
         {"hidden", "D 1", "P 1", "D 2", "D 3"}},
        {"the pending receiver shows the dialog again with a new pending one",
         [](DialogFixture& f)
         {
             f.next = std::make_unique<Clicks>(f.log, "N");
             f.pending->action = [&f]
             {
                 f.dialog->Show(f.next.get());
             };
         },
         // N joins during the first click's emission, so it hears that click too; P leaves, N stays for
         // its own showing and leaves after the second click.
         {"hidden", "D 1", "P 1", "shown", "N 1", "hidden", "D 2", "N 2", "D 3"}},
        {"a receiver clicks again during the click",
         [](DialogFixture& f)
         {
             f.direct.action = [&f]
             {
                 // The inner click finishes inside the outer one: the dialog is already hidden, so
                 // it adds only "D 2" and "P 2", and then the outer click resumes with "P 1". P
                 // has not left yet, so it hears both codes.
                 f.dialog->Button(1).click();
             };
         },
         {"hidden", "D 1", "D 2", "P 2", "P 1", "D 2", "D 3"}},
    };
    for (const Case& c : cases)
    {
        DialogFixture f;
        f.dialog->Show(f.pending.get());
        // Drops the "shown" entry of the first showing; arranging comes afterwards, so the
        // expected logs hold only what the clicks cause.
        f.log.clear();
        c.arrange(f);
        f.dialog->Button(0).click();
        // The click before may have reset the pointer, which leaves it null, so each later click
        // needs its own check.
        if (f.dialog)
            f.dialog->Button(1).click();
        if (f.dialog)
            f.dialog->OnButtonClicked(3); // the second showing's pending receiver has left as well
        EXPECT_EQ(f.log, c.log) << c.what;
    }
}

TEST(MessageDialogPresenter, PendingCallbackHearsOneClickAndOthersStay)
{
    DialogFixture f;
    EXPECT_FALSE(f.dialog->visible());
    f.dialog->Show(f.pending.get());
    f.log.clear();
    // Created after Show, so the one signal counted below is the hide caused by the first click.
    QSignalSpy visible(f.dialog.get(), &MessageDialogPresenter::visibleChanged);
    f.dialog->OnButtonClicked(7);
    f.dialog->OnButtonClicked(8); // already hidden: no visibleChanged, still reported
    f.dialog->OnButtonClicked(9);
    EXPECT_EQ(visible.count(), 1);
    EXPECT_EQ(f.log, (std::vector<std::string>{"hidden", "D 7", "P 7", "D 8", "D 9"}));
    EXPECT_EQ(f.dialog->buttons()->count(), 2);
    EXPECT_EQ(f.dialog->Button(1).label(), "Cancel");
    EXPECT_EQ(f.dialog->Button(1).code(), 2u);

    QQmlEngine engine;
    engine.rootContext()->setContextProperty("dialog", f.dialog.get());
    QQmlExpression click(engine.rootContext(), nullptr, "dialog.buttons.getItem(0).click()");
    click.evaluate();
    EXPECT_FALSE(click.hasError()) << click.error().toString().toStdString();
    EXPECT_EQ(f.log.back(), "D 1");
    // Strict equality holds only if icon reaches QML as a number; nothing in this test sets it, so
    // this is its initial value.
    QQmlExpression icon(engine.rootContext(), nullptr, "dialog.icon === 3");
    EXPECT_TRUE(icon.evaluate().toBool());
}

namespace
{
class Messages : public MessagesPresenter
{
public:
    explicit Messages(std::vector<MessageRecord> records) : m_records(std::move(records)) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : count();
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    void removeCurrentMessage() override {}
    void removeCurrentMessageAndDoNotShowAgain() override {}
    int count() const override { return static_cast<int>(m_records.size()); }
    MessageRecord CurrentMessage() const override
    {
        // An index outside the records gives a default record. The sign is tested before the cast,
        // since a negative index would become a huge size_t.
        return m_current_index >= 0 && m_current_index < count()
                   ? m_records[static_cast<size_t>(m_current_index)]
                   : MessageRecord();
    }
    // Throws for an index past the end, so the empty text expected from getMessageAt(2) with two
    // records cannot come from here.
    MessageRecord MessageAt(unsigned index) const override { return m_records.at(index); }

private:
    std::vector<MessageRecord> m_records;
};
} // namespace

TEST(MessagesPresenter, TextsAreEscapedForRichText)
{
    // The last two flags differ within each record and are swapped between the records, so reading
    // the wrong one fails a check below.
    Messages messages(
        {{"Fish & <chips>", "a < b\nc & d", 1, true, false}, {"", "x\n<b>y</b>", 7, false, true}});
    EXPECT_EQ(messages.title(), "Fish &amp; &lt;chips&gt;");
    EXPECT_EQ(messages.message(), "a &lt; b<br>c &amp; d");
    EXPECT_EQ(messages.type(), MessagesPresenter::Warning);
    EXPECT_TRUE(messages.hasAdditionalInfo());
    EXPECT_FALSE(messages.dontShowAgainEnabled());
    // The texts of other messages are escaped the same way, and there are none past the last.
    EXPECT_EQ(messages.getMessageAt(1), "x<br>&lt;b&gt;y&lt;/b&gt;");
    EXPECT_EQ(messages.getMessageAt(2), "");

    QSignalSpy selection(&messages, &MessagesPresenter::selectionChanged);
    messages.setCurrentIndex(1);
    // Selecting the index that is already current still emits, hence the two signals counted.
    messages.setCurrentIndex(1);
    EXPECT_EQ(selection.count(), 2);
    EXPECT_EQ(messages.type(), MessagesPresenter::Unknown); // 7 is no type
    EXPECT_TRUE(messages.dontShowAgainEnabled());

    struct Case
    {
        int32_t type;
        MessagesPresenter::MessageType expected;
    };
    for (const Case& c : std::vector<Case>{{-1, MessagesPresenter::Unknown},
                                           {0, MessagesPresenter::Info},
                                           {1, MessagesPresenter::Warning},
                                           {2, MessagesPresenter::Error},
                                           {3, MessagesPresenter::Unknown},
                                           {-2, MessagesPresenter::Unknown}})
    {
        Messages one({{"t", "m", c.type, false, false}});
        EXPECT_EQ(one.type(), c.expected) << c.type;
    }

    QQmlEngine engine;
    engine.rootContext()->setContextProperty("messages", &messages);
    // The current index is 1 by now, so getting the text of message 0 shows that the argument
    // decides, not the selection.
    QQmlExpression read(engine.rootContext(), nullptr, "messages.getMessageAt(0) + '|' + messages.count");
    EXPECT_EQ(read.evaluate().toString(), "a &lt; b<br>c &amp; d|2");
}
