/// @file
/// Actions: commands with a caption, state and image that controls show and run (TAction in a
/// TActionList), and the links that keep a control in step with its action.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/controls.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/menus.h"

namespace fw {

class TBasicActionLink;
class TCustomActionList;

/// The base of actions: a command that controls and menu items run (OnExecute) and keep up to date
/// (OnUpdate).
class TBasicAction : public TComponent {
    FW_CLASS(TBasicAction, TComponent)
public:
    /// An action owned by owner.
    explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
    ~TBasicAction() override;
    /// Runs the action: OnExecute when assigned; true when something handled it.
    virtual bool Execute();
    /// Asks OnUpdate to bring the action's state up to date; true when it was asked.
    virtual bool Update();
    /// Runs the command.
    TNotifyEvent OnExecute;
    /// Brings the action's state up to date (called in idle time).
    TNotifyEvent OnUpdate;

protected:
    friend class TBasicActionLink;
    /// Tells every linked client that the action changed.
    void Change();
    /// The links of the clients of this action.
    std::vector<TBasicActionLink*> links_;
};

/// Keeps a client in step with an action.
class TBasicActionLink : public TObject {
    FW_CLASS(TBasicActionLink, TObject)
public:
    TBasicActionLink() = default;
    ~TBasicActionLink() override;
    TBasicActionLink(const TBasicActionLink&) = delete;
    TBasicActionLink& operator=(const TBasicActionLink&) = delete;
    /// The action linked, or null.
    TBasicAction* Action() const { return action_; }
    /// Links another action (null: none).
    void SetAction(TBasicAction* value);
    /// Runs the action for target; false when there is none.
    virtual bool Execute(TComponent* target);
    /// Asks the action to update; false when there is none.
    virtual bool Update();
    /// The action changed as a whole.
    virtual void Change() {}

private:
    friend class TBasicAction;
    TBasicAction* action_ = nullptr;
};

/// An action that belongs to an action list and a category.
class TContainedAction : public TBasicAction {
    FW_CLASS(TContainedAction, TBasicAction)
public:
    /// An action owned by owner.
    explicit TContainedAction(TComponent* owner) : TBasicAction(owner) {}
    ~TContainedAction() override;
    /// The action list holding the action, or null.
    TCustomActionList* ActionList() const { return actionList_; }
    /// Moves the action into an action list (null: out of it).
    void SetActionList(TCustomActionList* value);
    /// The action's position in its list; -1 without list.
    int Index() const;
    /// The category that groups the action in its list.
    const std::string& Category() const { return category_; }
    /// Sets the category.
    void SetCategory(const std::string& v) { category_ = v; }
    bool Execute() override;
    bool Update() override;
    bool HasParent() const override { return actionList_ != nullptr; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* value) override;
    /// Publishes Category for form descriptions.
    static void Publish(TPublisher<TContainedAction>& p);

private:
    TCustomActionList* actionList_ = nullptr;
    std::string category_;
};

/// An action with a caption, checked, enabled and visible state, hint, image and shortcut that its clients
/// show.
class TCustomAction : public TContainedAction {
    FW_CLASS(TCustomAction, TContainedAction)
public:
    /// An action owned by owner.
    explicit TCustomAction(TComponent* owner) : TContainedAction(owner) {}
    /// The caption clients show.
    const std::string& Caption() const { return caption_; }
    /// Sets the caption (clients follow).
    void SetCaption(const std::string& v);
    /// True when the action is checked.
    bool Checked() const { return checked_; }
    /// Checking an action of a group unchecks the others of its list with the same GroupIndex.
    void SetChecked(bool v);
    /// True when the action runs.
    bool Enabled() const { return enabled_; }
    /// Enables or disables the action (clients follow).
    void SetEnabled(bool v);
    /// True when clients are shown.
    bool Visible() const { return visible_; }
    /// Shows or hides the clients.
    void SetVisible(bool v);
    /// The hint clients show.
    const std::string& Hint() const { return hint_; }
    /// Sets the hint (clients follow).
    void SetHint(const std::string& v);
    /// The image in the action list's Images, or -1.
    int ImageIndex() const { return imageIndex_; }
    /// Sets the image index (clients follow).
    void SetImageIndex(int v);
    /// The keyboard shortcut, or 0.
    TShortCut ShortCut() const { return shortCut_; }
    /// Sets the keyboard shortcut.
    void SetShortCut(TShortCut v);
    /// The group of actions of which one is checked (0: none).
    int GroupIndex() const { return groupIndex_; }
    /// Sets the group.
    void SetGroupIndex(int v) { groupIndex_ = v; }
    /// True when the action toggles Checked each time it runs.
    bool AutoCheck() const { return autoCheck_; }
    /// Sets whether the action toggles Checked.
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    /// A disabled action does not run; an AutoCheck action toggles before running.
    bool Execute() override;
    /// Publishes the action's properties for form descriptions.
    static void Publish(TPublisher<TCustomAction>& p);

private:
    std::string caption_, hint_;
    bool checked_ = false, enabled_ = true, visible_ = true, autoCheck_ = false;
    int imageIndex_ = -1, groupIndex_ = 0;
    TShortCut shortCut_ = 0;
};

/// The action class that form descriptions name.
class TAction : public TCustomAction {
    FW_CLASS(TAction, TCustomAction)
public:
    /// An action owned by owner.
    explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

/// The link between a TCustomAction and a client: each property the action changes reaches the
/// client through a virtual setter, when the client shows that property of the action.
class TActionLink : public TBasicActionLink {
    FW_CLASS(TActionLink, TBasicActionLink)
public:
    /// The linked action when it is a TCustomAction, else null.
    TCustomAction* CustomAction() const { return dynamic_cast<TCustomAction*>(Action()); }
    /// True when the client shows the action's caption.
    virtual bool IsCaptionLinked() const { return CustomAction() != nullptr; }
    /// True when the client shows the action's checked state.
    virtual bool IsCheckedLinked() const { return CustomAction() != nullptr; }
    /// True when the client follows the action's enabled state.
    virtual bool IsEnabledLinked() const { return CustomAction() != nullptr; }
    /// True when the client follows the action's visibility.
    virtual bool IsVisibleLinked() const { return CustomAction() != nullptr; }
    /// True when the client shows the action's hint.
    virtual bool IsHintLinked() const { return CustomAction() != nullptr; }
    /// True when the client shows the action's image.
    virtual bool IsImageIndexLinked() const { return CustomAction() != nullptr; }
    /// True when the client's click runs the action.
    virtual bool IsOnExecuteLinked() const { return Action() != nullptr; }
    /// The action's caption changed.
    virtual void SetCaption(const std::string&) {}
    /// The action's checked state changed.
    virtual void SetChecked(bool) {}
    /// The action's enabled state changed.
    virtual void SetEnabled(bool) {}
    /// The action's visibility changed.
    virtual void SetVisible(bool) {}
    /// The action's hint changed.
    virtual void SetHint(const std::string&) {}
    /// The action's image changed.
    virtual void SetImageIndex(int) {}
    /// The action's shortcut changed.
    virtual void SetShortCut(TShortCut) {}
};

/// The link of a control: caption, enabled state, visibility and hint; and the control's click
/// runs the action.
class TControlActionLink : public TActionLink {
    FW_CLASS(TControlActionLink, TActionLink)
public:
    /// The link of control client.
    explicit TControlActionLink(TControl* client) : client_(client) {}
    /// The control.
    TControl* Client() const { return client_; }
    /// True while the control's text equals the action's caption (so it follows the action).
    bool IsCaptionLinked() const override;
    /// True while the control's enabled state equals the action's.
    bool IsEnabledLinked() const override;
    /// True while the control's visibility equals the action's.
    bool IsVisibleLinked() const override;
    /// True while the control's hint equals the action's.
    bool IsHintLinked() const override;
    /// True while the control's OnClick is the action's OnExecute.
    bool IsOnExecuteLinked() const override;
    /// Gives the control the caption.
    void SetCaption(const std::string& v) override;
    /// Enables or disables the control.
    void SetEnabled(bool v) override;
    /// Shows or hides the control.
    void SetVisible(bool v) override;
    /// Gives the control the hint.
    void SetHint(const std::string& v) override;

protected:
    /// The control.
    TControl* client_;
};

/// The link of a button control: a check box or radio button also follows the action's Checked.
class TButtonActionLink : public TControlActionLink {
    FW_CLASS(TButtonActionLink, TControlActionLink)
public:
    /// The link of button client.
    explicit TButtonActionLink(TControl* client) : TControlActionLink(client) {}
    /// True for a check box or radio button whose checked state equals the action's.
    bool IsCheckedLinked() const override;
    /// Checks or unchecks the check box or radio button.
    void SetChecked(bool v) override;
};

/// Sees an action of the list run or update; set Handled to stop the action's own handling.
using TActionEvent = TMethod<void(TBasicAction* Action, bool& Handled)>;

/// A list of actions with a common image list; it runs their shortcuts and updates them in idle time.
class TCustomActionList : public TComponent {
    FW_CLASS(TCustomActionList, TComponent)
public:
    /// An action list owned by owner.
    explicit TCustomActionList(TComponent* owner) : TComponent(owner) {}
    ~TCustomActionList() override;
    /// The number of actions.
    int ActionCount() const { return static_cast<int>(actions_.size()); }
    TContainedAction* Actions(int index) const;  ///< EListError out of range
    /// The image list of the actions' images, or null.
    TCustomImageList* Images() const { return images_; }
    /// Sets the image list.
    void SetImages(TCustomImageList* value);
    /// OnExecute (and then the action's own) for an action of this list.
    virtual bool ExecuteAction(TBasicAction* action);
    /// OnUpdate (and then the action's own) for an action of this list.
    virtual bool UpdateAction(TBasicAction* action);
    /// Brings every action up to date (as idle time does).
    void UpdateActions();
    /// Runs the enabled action whose shortcut is `shortCut`; true when one ran.
    bool IsShortCut(TShortCut shortCut);

    /// Raised before an action of the list runs.
    TActionEvent OnExecute;
    /// Raised before an action of the list updates.
    TActionEvent OnUpdate;

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Notification(TComponent* component, TOperation operation) override;
    /// Publishes Images and the events for form descriptions.
    static void Publish(TPublisher<TCustomActionList>& p);

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> actions_;
    TCustomImageList* images_ = nullptr;
};

/// The action list class that form descriptions name.
class TActionList : public TCustomActionList {
    FW_CLASS(TActionList, TCustomActionList)
public:
    /// An action list owned by owner.
    explicit TActionList(TComponent* owner) : TCustomActionList(owner) {}
};

}  // namespace fw
