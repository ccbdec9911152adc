/*
 * Checks which signals BaseProgressPresenter sends for its fraction, name and active flag, and
 * when it stays silent. The first cases drive the setters from C++ and read the outcome from a
 * QSignalSpy or from ProgressLog, which merges three signals into one ordered list. The last case
 * calls a subclass through a QML engine.
 */
#include "Utils/QT/BasePresenters/BaseProgressPresenter.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace
{
// Records the signals in order: "progress 0.5", "active 0", "name Copying".
struct ProgressLog
{
    // The lambdas capture this without a context object, so the connections last as long as the
    // presenter. The log must stay in place, neither copied nor destroyed, while the presenter can
    // still emit.
    explicit ProgressLog(BaseProgressPresenter& presenter)
    {
        QObject::connect(&presenter, &BaseProgressPresenter::progressChanged,
                         [this](float value)
                         { entries.push_back("progress " + QString::number(value).toStdString()); });
        QObject::connect(&presenter, &BaseProgressPresenter::isProgressActiveChanged,
                         [this](bool active) { entries.push_back(active ? "active 1" : "active 0"); });
        QObject::connect(&presenter, &BaseProgressPresenter::progressNameChanged,
                         [this](const QString& name) { entries.push_back("name " + name.toStdString()); });
    }
    // The swap empties the log, so the next comparison covers only signals sent after this call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(entries);
        return taken;
    }
    std::vector<std::string> entries;
};

// A subclass that presents its own fraction: the properties read through the virtual readers.
class HalfPresenter : public BaseProgressPresenter
{
public:
    float progress() const override { return 0.5f; }
    void CancelProgress() override { ++cancels; }
    int cancels = 0;
};
} // namespace

TEST(BaseProgressPresenter, SetProgressIgnoresFuzzyEqualValues)
{
    struct Step
    {
        float value;
        bool emits;
    };
    // The third value is 0.5000025, a relative step of 5e-6, and counts as equal to 0.5. The last
    // is 0.99998, a relative step of 2e-5 from 1, and counts as a change. The first equals the
    // initial 0.
    const std::vector<Step> steps = {
        {0.0f, false}, {0.5f, true}, {0.5f + 0.5f / 200000.0f, false},
        {0.0f, true},  {1.0f, true}, {1.0f - 1.0f / 50000.0f, true},
    };
    BaseProgressPresenter presenter;
    QSignalSpy spy(&presenter, &BaseProgressPresenter::progressChanged);
    float stored = 0.0f;
    for (const Step& step : steps)
    {
        presenter.SetProgress(step.value);
        EXPECT_EQ(spy.count(), step.emits ? 1 : 0) << step.value;
        if (step.emits)
        {
            EXPECT_FLOAT_EQ(spy.takeFirst().at(0).toFloat(), step.value);
            stored = step.value;
        }
        spy.clear();
        // The comparison is exact, because an ignored value must not be stored either: after the
        // third step the presenter still holds 0.5.
        EXPECT_EQ(presenter.progress(), stored);
    }
}

TEST(BaseProgressPresenter, NameAndActiveAlwaysSignal)
{
    BaseProgressPresenter presenter;
    EXPECT_FALSE(presenter.isProgressActive());
    EXPECT_EQ(presenter.progressName(), "");
    ProgressLog log(presenter);
    presenter.SetProgressActive(false);
    presenter.SetProgressName("Copying");
    presenter.SetProgressName("Copying");
    presenter.SetProgressActive(true);
    // Unlike the fraction, the flag and the name are not compared with their current values: false
    // over false and a repeated name both signal.
    EXPECT_EQ(log.Take(), std::vector<std::string>({"active 0", "name Copying", "name Copying", "active 1"}));
    EXPECT_TRUE(presenter.isProgressActive());
}

TEST(BaseProgressPresenter, CancelResetsProgressThenDeactivates)
{
    BaseProgressPresenter presenter;
    ProgressLog log(presenter);
    presenter.CancelProgress();
    // The fraction is already 0 here and stays silent, while the flag signals although it was
    // never set.
    EXPECT_EQ(log.Take(), std::vector<std::string>({"active 0"}));
    presenter.SetProgressActive(true);
    presenter.SetProgress(0.25f);
    // Drops the entries of the two setters above.
    log.Take();
    presenter.CancelProgress();
    EXPECT_EQ(log.Take(), std::vector<std::string>({"progress 0", "active 0"}));
}

TEST(BaseProgressPresenter, QmlReadsThroughTheVirtualReadersAndCancels)
{
    HalfPresenter presenter;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("presenter", &presenter);
    QQmlExpression read(engine.rootContext(), nullptr, "presenter.progress");
    EXPECT_FLOAT_EQ(read.evaluate().toFloat(), 0.5f);
    QQmlExpression cancel(engine.rootContext(), nullptr, "presenter.CancelProgress()");
    cancel.evaluate();
    EXPECT_FALSE(cancel.hasError()) << cancel.error().toString().toStdString();
    EXPECT_EQ(presenter.cancels, 1);
    QQmlExpression write(engine.rootContext(), nullptr, "presenter.progress = 0.7");
    write.evaluate();
    EXPECT_TRUE(write.hasError()); // read-only for QML
    // HalfPresenter has no Q_OBJECT, so QML looks the members up in the base class's metaobject
    // and reaches the overrides by virtual dispatch.
    EXPECT_EQ(presenter.metaObject()->className(), std::string("BaseProgressPresenter"));
}
