// The scroll handlers of edits and tree views given to and taken from a control as its skin comes and
// goes (skin/forms/sb_utils.h gives the plain scroll handler).
#pragma once

namespace skin {

class TsCommonData;
class TmvScrollWnd;

// An edit handler (TmvEditWnd) or a tree-view handler (TmvTreeViewWnd) for the control of SkinData
// while it is skinned; none while it is not. A null SkinData changes nothing.
void RefreshEditScrolls(TsCommonData* SkinData, TmvScrollWnd*& Handler);
void RefreshTreeScrolls(TsCommonData* SkinData, TmvScrollWnd*& Handler);

}  // namespace skin
