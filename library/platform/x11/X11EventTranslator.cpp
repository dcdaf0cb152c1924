#include "platform/x11/X11EventTranslator.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace Win32
{
namespace
{
LPARAM Pack(int x, int y) { return LPARAM(uint32_t(uint16_t(int16_t(x))) | (uint32_t(uint16_t(int16_t(y))) << 16)); }

WPARAM KeysFromState(unsigned int state)
{
    WPARAM keys = 0;
    if (state & Button1Mask) keys |= MK_LBUTTON;
    if (state & Button2Mask) keys |= MK_MBUTTON;
    if (state & Button3Mask) keys |= MK_RBUTTON;
    if (state & ShiftMask) keys |= MK_SHIFT;
    if (state & ControlMask) keys |= MK_CONTROL;
    return keys;
}

WPARAM ButtonKey(unsigned int button)
{
    switch (button)
    {
    case Button1: return MK_LBUTTON;
    case Button2: return MK_MBUTTON;
    case Button3: return MK_RBUTTON;
    default: return 0;
    }
}

struct KeyEntry
{
    unsigned long keysym;
    int vk;
};

const KeyEntry kKeys[] = {
    {XK_BackSpace, VK_BACK},     {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},   {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},    {XK_Escape, VK_ESCAPE},     {XK_space, VK_SPACE},        {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},  {XK_Prior, VK_PRIOR},       {XK_Next, VK_NEXT},          {XK_End, VK_END},
    {XK_Home, VK_HOME},          {XK_Left, VK_LEFT},         {XK_Up, VK_UP},              {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},          {XK_Print, VK_SNAPSHOT},    {XK_Insert, VK_INSERT},      {XK_Delete, VK_DELETE},
    {XK_Shift_L, VK_SHIFT},      {XK_Shift_R, VK_SHIFT},     {XK_Control_L, VK_CONTROL},  {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},         {XK_Alt_R, VK_MENU},        {XK_Meta_L, VK_MENU},        {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Super_L, VK_LWIN},       {XK_Super_R, VK_RWIN},      {XK_Menu, VK_APPS},          {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL}, {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},      {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE}, {XK_KP_Home, VK_HOME},
    {XK_KP_End, VK_END},         {XK_KP_Left, VK_LEFT},      {XK_KP_Right, VK_RIGHT},     {XK_KP_Up, VK_UP},
    {XK_KP_Down, VK_DOWN},       {XK_KP_Prior, VK_PRIOR},    {XK_KP_Next, VK_NEXT},       {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},   {XK_KP_Begin, VK_CLEAR},    {XK_semicolon, VK_OEM_1},    {XK_equal, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA},    {XK_minus, VK_OEM_MINUS},   {XK_period, VK_OEM_PERIOD},  {XK_slash, VK_OEM_2},
    {XK_grave, VK_OEM_3},        {XK_bracketleft, VK_OEM_4}, {XK_backslash, VK_OEM_5},    {XK_bracketright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7},   {XK_less, VK_OEM_102},
};

void AppendUtf16(std::u16string& out, uint32_t cp)
{
    if (cp >= 0x10000)
    {
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    }
    else
    {
        out += char16_t(cp);
    }
}
}  // namespace

std::u16string Utf16FromUtf8(const std::string& utf8)
{
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end)
    {
        uint32_t cp = *p;
        int extra = cp < 0x80 ? 0 : (cp >> 5) == 6 ? 1 : (cp >> 4) == 14 ? 2 : (cp >> 3) == 30 ? 3 : -1;
        if (extra < 0 || end - p <= extra)
        {
            out += u'\uFFFD';
            ++p;
            continue;
        }
        cp &= extra == 0 ? 0x7F : (0x3F >> extra);
        bool ok = true;
        for (int i = 1; i <= extra; ++i)
        {
            if ((p[i] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        {
            out += u'\uFFFD';
            ++p;
            continue;
        }
        AppendUtf16(out, cp);
        p += extra + 1;
    }
    return out;
}

std::string Utf8FromUtf16(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        if (cp < 0x80)
            out += char(cp);
        else if (cp < 0x800)
        {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
        else
        {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

X11EventTranslator::X11EventTranslator(KeyLookup lookup) : m_Lookup(std::move(lookup)) {}

int X11EventTranslator::VirtualKeyFromKeysym(unsigned long keysym)
{
    if (keysym >= XK_a && keysym <= XK_z) return int('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return int(keysym);
    if (keysym >= XK_0 && keysym <= XK_9) return int(keysym);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return VK_NUMPAD0 + int(keysym - XK_KP_0);
    if (keysym >= XK_F1 && keysym <= XK_F24) return VK_F1 + int(keysym - XK_F1);
    for (const KeyEntry& e : kKeys)
        if (e.keysym == keysym) return e.vk;
    return 0;
}

std::u16string X11EventTranslator::TextFromKeysym(unsigned long keysym)
{
    std::u16string out;
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        out += char16_t(keysym);
    else if ((keysym & 0xFF000000u) == 0x01000000u && (keysym & 0xFFFFFF) <= 0x10FFFF)
        AppendUtf16(out, uint32_t(keysym & 0xFFFFFF));
    return out;
}

void X11EventTranslator::Translate(const XEvent& event, HWND hwnd, std::vector<X11Message>& out)
{
    X11Message m;
    m.msg.hwnd = hwnd;
    switch (event.type)
    {
    case ButtonPress:
    case ButtonRelease:
    {
        const XButtonEvent& b = event.xbutton;
        const bool press = event.type == ButtonPress;
        if (b.button == Button4 || b.button == Button5)
        {
            if (!press) return;
            const int delta = b.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
            m.msg.message = WM_MOUSEWHEEL;
            m.msg.wParam = KeysFromState(b.state) | (WPARAM(uint16_t(int16_t(delta))) << 16);
            m.msg.lParam = Pack(b.x_root, b.y_root);
            m.msg.time = DWORD(b.time);
            out.push_back(m);
            return;
        }
        const WPARAM key = ButtonKey(b.button);
        if (!key) return;
        WPARAM keys = KeysFromState(b.state);
        keys = press ? (keys | key) : (keys & ~key);
        UINT message;
        if (press)
        {
            message = b.button == Button1 ? WM_LBUTTONDOWN : b.button == Button2 ? WM_MBUTTONDOWN : WM_RBUTTONDOWN;
            const uint32_t gap = uint32_t(b.time) - m_LastTime;
            const bool dbl = m_HaveLast && !m_LastWasDouble && m_LastButton == b.button && m_LastWindow == b.window &&
                             gap <= GetDoubleClickTime() && std::abs(b.x_root - m_LastX) <= 2 &&
                             std::abs(b.y_root - m_LastY) <= 2;
            if (dbl) message += 2;  // the DBLCLK form
            m_HaveLast = true;
            m_LastWasDouble = dbl;
            m_LastButton = b.button;
            m_LastWindow = b.window;
            m_LastTime = uint32_t(b.time);
            m_LastX = b.x_root;
            m_LastY = b.y_root;
        }
        else
        {
            message = b.button == Button1 ? WM_LBUTTONUP : b.button == Button2 ? WM_MBUTTONUP : WM_RBUTTONUP;
        }
        m.msg.message = message;
        m.msg.wParam = keys;
        m.msg.lParam = Pack(b.x, b.y);
        m.msg.time = DWORD(b.time);
        out.push_back(m);
        return;
    }
    case MotionNotify:
    case EnterNotify:
    {
        int x, y;
        unsigned int state;
        Time time;
        if (event.type == MotionNotify)
        {
            x = event.xmotion.x;
            y = event.xmotion.y;
            state = event.xmotion.state;
            time = event.xmotion.time;
        }
        else
        {
            if (event.xcrossing.mode != NotifyNormal) return;
            x = event.xcrossing.x;
            y = event.xcrossing.y;
            state = event.xcrossing.state;
            time = event.xcrossing.time;
        }
        m.msg.message = WM_MOUSEMOVE;
        m.msg.wParam = KeysFromState(state);
        m.msg.lParam = Pack(x, y);
        m.msg.time = DWORD(time);
        out.push_back(m);
        return;
    }
    case LeaveNotify:
        // Moving into one of our child windows is no leave; grabs are no leave either.
        if (event.xcrossing.mode != NotifyNormal || event.xcrossing.detail == NotifyInferior) return;
        m.kind = X11Message::PointerLeft;
        out.push_back(m);
        return;
    case FocusIn:
    case FocusOut:
        if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyPointerRoot ||
            event.xfocus.detail == NotifyDetailNone || event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab)
            return;
        m.kind = event.type == FocusIn ? X11Message::FocusGained : X11Message::FocusLost;
        out.push_back(m);
        return;
    case Expose:
        m.kind = X11Message::Exposed;
        m.rect = RECT{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                      event.xexpose.y + event.xexpose.height};
        out.push_back(m);
        return;
    case KeyPress:
    case KeyRelease:
    {
        const XKeyEvent& k = event.xkey;
        unsigned long keysym = 0;
        std::string utf8;
        if (m_Lookup) m_Lookup(event, &keysym, &utf8);
        int vk = VirtualKeyFromKeysym(keysym);
        // A key of a national layout that has no virtual key still types its text; Win32 input
        // methods report such keys as VK_PROCESSKEY.
        if (!vk && !utf8.empty() && static_cast<unsigned char>(utf8[0]) >= 0x20) vk = VK_PROCESSKEY;
        if (!vk) return;
        const bool press = event.type == KeyPress;
        const bool alt = (k.state & Mod1Mask) != 0 || vk == VK_MENU;
        m.msg.message = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        m.msg.wParam = WPARAM(vk);
        const uint32_t scan = (k.keycode >= 8 ? k.keycode - 8 : 0) & 0xFF;
        m.msg.lParam = LPARAM(1u | (scan << 16) | ((k.state & Mod1Mask) ? (1u << 29) : 0) |
                              (press ? 0 : (1u << 30) | (1u << 31)));
        m.msg.time = DWORD(k.time);
        if (press)
        {
            // Keys Win32 gives fixed characters to, whatever the keyboard's text.
            switch (vk)
            {
            case VK_BACK: m.text = u"\b"; break;
            case VK_TAB: m.text = u"\t"; break;
            case VK_RETURN: m.text = u"\r"; break;
            case VK_ESCAPE: m.text = u"\x1B"; break;
            default:
                if ((k.state & ControlMask) && vk >= 'A' && vk <= 'Z')
                    m.text = std::u16string(1, char16_t(vk - 'A' + 1));
                else if (!(k.state & ControlMask))
                {
                    m.text = Utf16FromUtf8(utf8);
                    // Control characters that are not the fixed ones above type nothing.
                    if (m.text.size() == 1 && (m.text[0] < 0x20 || m.text[0] == 0x7F)) m.text.clear();
                }
                break;
            }
        }
        out.push_back(m);
        return;
    }
    default:
        return;
    }
}
}  // namespace Win32
