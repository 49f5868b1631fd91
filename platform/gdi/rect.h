// Rectangle and point helpers (SetRect, IntersectRect, ...). Rectangles are half-open: right and
// bottom are exclusive; a rectangle with right <= left or bottom <= top is empty.
#pragma once

#include "platform/sys/wintypes.h"

namespace win {

BOOL SetRect(RECT* rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rc);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL IsRectEmpty(const RECT* rc);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rc, POINT pt);
BOOL OffsetRect(RECT* rc, int dx, int dy);
BOOL InflateRect(RECT* rc, int dx, int dy);
// Both return FALSE and set *dst empty (all zero) when the result is empty.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
// a minus b when b removes a whole side strip of a; otherwise *dst = *a.
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b);

}  // namespace win
