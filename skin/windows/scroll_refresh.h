// The scroll handlers of edits and tree views given to and taken from a control as its skin comes and
// goes (skin/forms/sb_utils.h gives the plain scroll handler).
#pragma once

namespace skin {

class TsCommonData;
class TmvScrollWnd;

/// An edit handler (TmvEditWnd) or a tree-view handler (TmvTreeViewWnd) for the control of SkinData
/// while it is skinned; none while it is not. A null SkinData changes nothing.
void RefreshEditScrolls(TsCommonData* SkinData, TmvScrollWnd*& Handler);
/// The same for a tree view: a tree-view handler (TmvTreeViewWnd) while the control of SkinData is skinned,
/// none while it is not.
void RefreshTreeScrolls(TsCommonData* SkinData, TmvScrollWnd*& Handler);

}  // namespace skin
