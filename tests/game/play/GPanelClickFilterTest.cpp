// The play screen's panel click filter: a click reported by a plain control
// (a tab, a group) ends at the filter before the watchers behind it count it;
// the clicks of buttons, check boxes and lists, and every other message, go on.
#include "game/play/GPanelClickFilter.h"

#include "engine/core/CEventNode.h"
#include "engine/widgets/ButtonNode.h"
#include "engine/widgets/CheckBoxNode.h"
#include "engine/widgets/ListNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace corvado;
using namespace quorvane;

namespace {

// Counts the clicks that reach it.
class ClickCounter : public IEventHandler {
public:
    bool handleMessage(CEvent* msg) override
    {
        seen += msg && msg->getType() == EET_CONTROL_CLICKED_NOTIFY;
        return false;
    }
    int seen = 0;
};

TEST(GPanelClickFilter, APlainControlsClickEndsAtTheFilterOtherClicksGoOn)
{
    CSharedRef<ControlNode> panel(new ControlNode(CContentKey(), nullptr, nullptr));
    CSharedRef<GPanelClickFilter> filter(new GPanelClickFilter);
    CSharedRef<ClickCounter> behind(new ClickCounter);
    filter->attach(panel.get());
    panel->addPreHandler(behind.get());

    struct SRow {
        const char* what;
        std::function<ControlNode*()> make;
        bool consumed;
    };
    const SRow rows[] = {
        {"a tab", [] { return new ControlNode(CContentKey(), nullptr, nullptr); }, true},
        {"a button", [] { return new ButtonNode(CContentKey(), nullptr, nullptr); }, false},
        {"a check box", [] { return new CheckBoxNode(CContentKey(), nullptr, nullptr); }, false},
        {"a list", [] { return new ListNode(CContentKey(), nullptr, nullptr); }, false},
        {"nothing", [] { return nullptr; }, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CSharedRef<ControlNode> control(row.make());
        behind->seen = 0;
        CSharedRef<CEventControlClickedNotify> click(new CEventControlClickedNotify(control.get()));
        EXPECT_EQ(row.consumed, panel->handleMessage(click.get()));
        EXPECT_EQ(row.consumed ? 0 : 1, behind->seen) << "the watcher behind the filter";
    }
    // The click itself (57, not the notification) and other messages pass.
    CSharedRef<ControlNode> tab(new ControlNode(CContentKey(), nullptr, nullptr));
    CSharedRef<CEventControlClicked> own(new CEventControlClicked(tab.get()));
    EXPECT_FALSE(filter->handleMessage(own.get()));

    filter->detach();
    EXPECT_EQ(1u, panel->getPreHandlers().size());
    panel->removePreHandler(behind.get());
}

} // namespace
