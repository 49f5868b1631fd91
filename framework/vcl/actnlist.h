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

class TBasicAction : public TComponent {
    FW_CLASS(TBasicAction, TComponent)
public:
    explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
    ~TBasicAction() override;
    /// Runs the action: OnExecute when assigned; true when something handled it.
    virtual bool Execute();
    /// Asks OnUpdate to bring the action's state up to date; true when it was asked.
    virtual bool Update();
    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

protected:
    friend class TBasicActionLink;
    /// Tells every linked client that the action changed.
    void Change();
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
    TBasicAction* Action() const { return action_; }
    void SetAction(TBasicAction* value);
    virtual bool Execute(TComponent* target);
    virtual bool Update();
    /// The action changed as a whole.
    virtual void Change() {}

private:
    friend class TBasicAction;
    TBasicAction* action_ = nullptr;
};

class TContainedAction : public TBasicAction {
    FW_CLASS(TContainedAction, TBasicAction)
public:
    explicit TContainedAction(TComponent* owner) : TBasicAction(owner) {}
    ~TContainedAction() override;
    TCustomActionList* ActionList() const { return actionList_; }
    void SetActionList(TCustomActionList* value);
    int Index() const;
    const std::string& Category() const { return category_; }
    void SetCategory(const std::string& v) { category_ = v; }
    bool Execute() override;
    bool Update() override;
    bool HasParent() const override { return actionList_ != nullptr; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* value) override;
    static void Publish(TPublisher<TContainedAction>& p);

private:
    TCustomActionList* actionList_ = nullptr;
    std::string category_;
};

class TCustomAction : public TContainedAction {
    FW_CLASS(TCustomAction, TContainedAction)
public:
    explicit TCustomAction(TComponent* owner) : TContainedAction(owner) {}
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    bool Checked() const { return checked_; }
    /// Checking an action of a group unchecks the others of its list with the same GroupIndex.
    void SetChecked(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v) { groupIndex_ = v; }
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    /// A disabled action does not run; an AutoCheck action toggles before running.
    bool Execute() override;
    static void Publish(TPublisher<TCustomAction>& p);

private:
    std::string caption_, hint_;
    bool checked_ = false, enabled_ = true, visible_ = true, autoCheck_ = false;
    int imageIndex_ = -1, groupIndex_ = 0;
    TShortCut shortCut_ = 0;
};

class TAction : public TCustomAction {
    FW_CLASS(TAction, TCustomAction)
public:
    explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

/// The link between a TCustomAction and a client: each property the action changes reaches the
/// client through a virtual setter, when the client shows that property of the action.
class TActionLink : public TBasicActionLink {
    FW_CLASS(TActionLink, TBasicActionLink)
public:
    TCustomAction* CustomAction() const { return dynamic_cast<TCustomAction*>(Action()); }
    virtual bool IsCaptionLinked() const { return CustomAction() != nullptr; }
    virtual bool IsCheckedLinked() const { return CustomAction() != nullptr; }
    virtual bool IsEnabledLinked() const { return CustomAction() != nullptr; }
    virtual bool IsVisibleLinked() const { return CustomAction() != nullptr; }
    virtual bool IsHintLinked() const { return CustomAction() != nullptr; }
    virtual bool IsImageIndexLinked() const { return CustomAction() != nullptr; }
    virtual bool IsOnExecuteLinked() const { return Action() != nullptr; }
    virtual void SetCaption(const std::string&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetVisible(bool) {}
    virtual void SetHint(const std::string&) {}
    virtual void SetImageIndex(int) {}
    virtual void SetShortCut(TShortCut) {}
};

/// The link of a control: caption, enabled state, visibility and hint; and the control's click
/// runs the action.
class TControlActionLink : public TActionLink {
    FW_CLASS(TControlActionLink, TActionLink)
public:
    explicit TControlActionLink(TControl* client) : client_(client) {}
    TControl* Client() const { return client_; }
    bool IsCaptionLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsVisibleLinked() const override;
    bool IsHintLinked() const override;
    bool IsOnExecuteLinked() const override;
    void SetCaption(const std::string& v) override;
    void SetEnabled(bool v) override;
    void SetVisible(bool v) override;
    void SetHint(const std::string& v) override;

protected:
    TControl* client_;
};

/// The link of a button control: a check box or radio button also follows the action's Checked.
class TButtonActionLink : public TControlActionLink {
    FW_CLASS(TButtonActionLink, TControlActionLink)
public:
    explicit TButtonActionLink(TControl* client) : TControlActionLink(client) {}
    bool IsCheckedLinked() const override;
    void SetChecked(bool v) override;
};

using TActionEvent = TMethod<void(TBasicAction* Action, bool& Handled)>;

class TCustomActionList : public TComponent {
    FW_CLASS(TCustomActionList, TComponent)
public:
    explicit TCustomActionList(TComponent* owner) : TComponent(owner) {}
    ~TCustomActionList() override;
    int ActionCount() const { return static_cast<int>(actions_.size()); }
    TContainedAction* Actions(int index) const;  ///< EListError out of range
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* value);
    /// OnExecute (and then the action's own) for an action of this list.
    virtual bool ExecuteAction(TBasicAction* action);
    virtual bool UpdateAction(TBasicAction* action);
    /// Brings every action up to date (as idle time does).
    void UpdateActions();
    /// Runs the enabled action whose shortcut is `shortCut`; true when one ran.
    bool IsShortCut(TShortCut shortCut);

    TActionEvent OnExecute;
    TActionEvent OnUpdate;

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Notification(TComponent* component, TOperation operation) override;
    static void Publish(TPublisher<TCustomActionList>& p);

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> actions_;
    TCustomImageList* images_ = nullptr;
};

class TActionList : public TCustomActionList {
    FW_CLASS(TActionList, TCustomActionList)
public:
    explicit TActionList(TComponent* owner) : TCustomActionList(owner) {}
};

}  // namespace fw
