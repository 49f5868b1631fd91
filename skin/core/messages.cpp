/*
 * Keeps the number of the library's private command message and the table of its skin commands.
 * Start-up and shutdown are paired through a counter, so nested starts register the message name
 * once; the table and the name lookup work without any start-up.
 */
#include "skin/core/messages.h"

#include <iterator>

#include "platform/win/winuser.h"

namespace skin {

// It already holds the fixed number at load time, before MessagesStartup has run.
win::UINT SM_MORVANTCMD = mvCommandMessageNumber;

namespace {

int g_messagesStartCount = 0;

// Ascending by number, with gaps at the unused ones: 11 is followed by 13, and 32 by 34.
constexpr TSkinCommandName kCommands[] = {
    {SKC_NEWSKIN, "SKC_NEWSKIN"},
    {SKC_REMOVESKIN, "SKC_REMOVESKIN"},
    {SKC_REFRESH, "SKC_REFRESH"},
    {SKC_GETPROVIDER, "SKC_GETPROVIDER"},
    {SKC_UNNAMED5, ""},
    {SKC_PARENTUPDATED, "SKC_PARENTUPDATED"},
    {SKC_ISSKINNED, "SKC_ISSKINNED"},
    {SKC_SETUPDATING, "SKC_SETUPDATING"},
    {SKC_SETURGENT, "SKC_SETURGENT"},
    {SKC_GETUPDATING, "SKC_GETUPDATING"},
    {SKC_GETCLIPPED, "SKC_GETCLIPPED"},
    {SKC_SECTIONCHANGED, "SKC_SECTIONCHANGED"},
    {SKC_POPUPSTATE, "SKC_POPUPSTATE"},
    {SKC_SETSECTION, "SKC_SETSECTION"},
    {SKC_STOPFADING, "SKC_STOPFADING"},
    {SKC_INVALIDATEBG, "SKC_INVALIDATEBG"},
    {SKC_REPAINTNOW, "SKC_REPAINTNOW"},
    {SKC_MOVENEEDSREPAINT, "SKC_MOVENEEDSREPAINT"},
    {SKC_MOVED, "SKC_MOVED"},
    {SKC_GETCOLOR, "SKC_GETCOLOR"},
    {SKC_SETCLIPPED, "SKC_SETCLIPPED"},
    {SKC_PREPARECACHE, "SKC_PREPARECACHE"},
    {SKC_RESETREGION, "SKC_RESETREGION"},
    {SKC_ADDTOADAPTER, "SKC_ADDTOADAPTER"},
    {SKC_GETSECTIONINDEX, "SKC_GETSECTIONINDEX"},
    {SKC_GETCAPTIONHEIGHT, "SKC_GETCAPTIONHEIGHT"},
    {SKC_INITCONTROLS, "SKC_INITCONTROLS"},
    {SKC_MOUSEENTER, "SKC_MOUSEENTER"},
    {SKC_MOUSELEAVE, "SKC_MOUSELEAVE"},
    {SKC_BEGINUPDATE, "SKC_BEGINUPDATE"},
    {SKC_ENDUPDATE, "SKC_ENDUPDATE"},
    {SKC_GETBGINFO, "SKC_GETBGINFO"},
    {SKC_GETDISABLEDKIND, "SKC_GETDISABLEDKIND"},
    {SKC_SKINSTATE, "SKC_SKINSTATE"},
    {SKC_SETPRINTDC, "SKC_SETPRINTDC"},
    {SKC_BEFORESCROLL, "SKC_BEFORESCROLL"},
    {SKC_AFTERSCROLL, "SKC_AFTERSCROLL"},
    {SKC_GETAPPLICATION, "SKC_GETAPPLICATION"},
    {SKC_GETCLIENTOFFSET, "SKC_GETCLIENTOFFSET"},
};

}  // namespace

void MessagesStartup() {
    // Every call is counted, but only the step from 0 to 1 goes on to the registration.
    if (g_messagesStartCount++ != 0) return;
    // The name is registered with the platform, but every sender and receiver uses the fixed number.
    win::RegisterWindowMessage("SM_MORVANTCMD");
    SM_MORVANTCMD = mvCommandMessageNumber;
}

void MessagesShutdown() {
    // The count stops at 0; a negative count would keep the next start from registering the name.
    if (g_messagesStartCount > 0) --g_messagesStartCount;
}

const TSkinCommandName* SkinCommandTable(int& count) {
    count = static_cast<int>(std::size(kCommands));
    return kCommands;
}

std::string SkinCommandName(int command) {
    for (const TSkinCommandName& c : kCommands)
        if (c.Command == command) return c.Name;
    return {};
}

}  // namespace skin
