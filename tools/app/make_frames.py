#!/usr/bin/env python3
"""Writes the form descriptions of the emulator's channel, sensor and system frames, and draws the
four sensor pictures.

Each sensor picture is drawn with anti-aliased (partly transparent) edges, saved as a PNG in
resources/app/pictures/ and stored in its frame's description as the picture data of Image1 under
the graphic class name "TPNGGraphic": the class name, a 4-byte little-endian length and a 32-bit
Windows bitmap file with alpha.

Usage: tools/app/make_frames.py [OUT_DIR]   (run from anywhere; needs only python3)
With OUT_DIR the files go to OUT_DIR/forms and OUT_DIR/pictures instead of resources/app/ (the tests
compare those with the files in resources/app/).
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
FORMS = os.path.join(ROOT, "resources", "app", "forms")
PICTURES = os.path.join(ROOT, "resources", "app", "pictures")

MAIN = ["Норма", "Нет связи(0х02)", "Выключен(0х40)", "Не готов(0х80)"]
WATER = ["Норма", "Вне диапазона(0х01)", "Нет связи(0х02)", "Выключен(0х40)", "Не готов(0х80)"]
VAPOUR = ["Норма", "Нет связи(0х02)", "Обрыв ЧЭ(0х04)", "Нет градуировки(0х08)", "Не готов(0х10)",
          "Выключен(0х40)", "Не готов(0х80)"]
DUT = ["Норма", "Нет связи(0х02)", "Нет поплавка(0х08)", "Выключен(0х40)", "Не готов(0х80)"]
DT = ["Норма(0х00)", "Нет связи (0х02)", "Нет номера(0х04)", "Ошибка вычисл.(0х08)", "Выключен(0х40)",
      "Не готов(0х80)"]
DP = ["Норма(0х00)", "Вне диапазона(0х01)", "Нет связи(0х02)", "ДУ ниже ДП(0х04)", "Выключен(0х40)",
      "Не готов(0х80)"]
DD = ["Норма (0х00)", "Нет связи (0х02)", "Обрыв ЧЭ (0х4)", "Нет градуировки (0х08)", "Не готов(0х10)",
      "Выключен(0х40)", "Не готов(0х80)"]
DZO = ["Норма(0х00)", "Нет связи(0х02)", "МИП не готов(0х4)", "КИ не готов(0х08)", "Выключен(0х40)",
       "Не готов(0х80)"]
PRODUCTS = ["АИ-76", "АИ-80", "АИ-92", "АИ-95", "АИ-98", "ДТ", "СУГ", "Вода", "Тосол", "Керосин", "Масло"]


def q(text):
    return "'" + text.replace("'", "''") + "'"


class Form:
    def __init__(self):
        self.lines = []
        self.depth = 0

    def begin(self, name, cls, **props):
        self.line(f"object {name}: {cls}")
        self.depth += 1
        for k, v in props.items():
            self.prop(k, v)

    def end(self):
        self.depth -= 1
        self.line("end")

    def line(self, s):
        self.lines.append("  " * self.depth + s)

    def prop(self, k, v):
        k = k.replace("__", ".")
        if isinstance(v, bool):
            self.line(f"{k} = {'True' if v else 'False'}")
        elif isinstance(v, int):
            self.line(f"{k} = {v}")
        elif isinstance(v, list):
            self.line(f"{k} = (")
            for i, item in enumerate(v):
                self.line("  " + q(item) + (")" if i == len(v) - 1 else ""))
        elif isinstance(v, Ident):
            self.line(f"{k} = {v.name}")
        elif isinstance(v, Binary):
            self.line(f"{k} = {{")
            hexs = v.data.hex().upper()
            for i in range(0, len(hexs), 64):
                self.line("  " + hexs[i:i + 64] + ("}" if i + 64 >= len(hexs) else ""))
        else:
            self.line(f"{k} = {q(v)}")

    def leaf(self, name, cls, **props):
        self.begin(name, cls, **props)
        self.end()

    def text(self):
        return "\n".join(self.lines) + "\n"


class Ident:
    def __init__(self, name):
        self.name = name


class Binary:
    def __init__(self, data):
        self.data = data


def I(name):
    return Ident(name)


# ---- Pictures ------------------------------------------------------------------------------------

def coverage(inside, x, y, n=4):
    """Share of the pixel (x, y) that `inside` covers, sampled n x n."""
    hit = 0
    for j in range(n):
        for i in range(n):
            if inside(x + (i + 0.5) / n, y + (j + 0.5) / n):
                hit += 1
    return hit / (n * n)


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def draw(w, h, parts):
    """parts: list of (inside, (r, g, b), shade) painted in order; returns rows of RGBA."""
    px = [[(0, 0, 0, 0)] * w for _ in range(h)]
    for inside, colour, shade in parts:
        for y in range(h):
            for x in range(w):
                a = coverage(inside, x, y)
                if a == 0:
                    continue
                # A soft horizontal shading gives the metal a round look.
                f = 1.0 - shade * abs((x + 0.5) / w - 0.4)
                src = tuple(min(255, int(c * f)) for c in colour)
                dr, dg, db, da = px[y][x]
                da_f = da / 255.0
                out_a = a + da_f * (1 - a)
                if out_a <= 0:
                    continue
                mixc = [(s * a + d * da_f * (1 - a)) / out_a for s, d in zip(src, (dr, dg, db))]
                px[y][x] = (int(round(mixc[0])), int(round(mixc[1])), int(round(mixc[2])),
                            int(round(out_a * 255)))
    return px


def png_bytes(px):
    h, w = len(px), len(px[0])
    raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bmp_bytes(px):
    h, w = len(px), len(px[0])
    pixels = b"".join(b"".join(struct.pack("4B", p[2], p[1], p[0], p[3]) for p in row) for row in reversed(px))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + pixels


def picture_data(px):
    bmp = bmp_bytes(px)
    name = b"TPNGGraphic"
    return bytes([len(name)]) + name + struct.pack("<I", len(bmp)) + bmp


STEEL = (150, 160, 172)
DARK = (70, 78, 90)
HEAD = (40, 110, 170)


def sensor_picture(kind):
    if kind == "DT":  # a temperature probe: a head and a thin stem
        w, h = 63, 172
        parts = [(rounded_rect(12, 2, 51, 40, 8), HEAD, 0.6),
                 (rounded_rect(27, 38, 36, 160, 4), STEEL, 0.8),
                 (ellipse(31.5, 160, 7, 9), DARK, 0.5)]
    elif kind == "DP":  # a density probe: a head, a stem and a float
        w, h = 63, 177
        parts = [(rounded_rect(12, 2, 51, 40, 8), HEAD, 0.6),
                 (rounded_rect(28, 38, 35, 120, 3), STEEL, 0.8),
                 (rounded_rect(14, 118, 49, 172, 14), DARK, 0.6)]
    elif kind == "DD":  # a pressure transmitter: a round head over a threaded body
        w, h = 83, 239
        parts = [(ellipse(41.5, 50, 38, 46), HEAD, 0.5),
                 (rounded_rect(28, 92, 55, 190, 5), STEEL, 0.8),
                 (rounded_rect(20, 188, 63, 236, 6), DARK, 0.6)]
    else:  # a gas detector: a wide housing with a sensing cup
        w, h = 160, 180
        parts = [(rounded_rect(10, 6, 150, 120, 18), HEAD, 0.4),
                 (rounded_rect(55, 116, 105, 150, 6), STEEL, 0.7),
                 (ellipse(80, 156, 34, 20), DARK, 0.5)]
    return draw(w, h, parts)


# ---- Common pieces -------------------------------------------------------------------------------

def label(f, name, caption, left, top, **extra):
    f.leaf(name, "TLabel", Left=left, Top=top, Width=8 * max(1, len(caption)), Height=13, Caption=caption, **extra)


def edit_spin(f, edit, updown, left, top, key=None, width=80, associate=False, mn=None, mx=None, spin=None,
              click=None, **extra):
    # A bound spin button takes its width from the edit's right end, so the bound edit is designed
    # that much wider and ends, with its button, where the unbound ones do.
    props = dict(Left=left, Top=top, Width=width + (16 if associate else 0), Height=21)
    if key:
        props["OnKeyPress"] = I(key)
    props.update(extra)
    f.leaf(edit, "TEdit", **props)
    up = dict(Left=left + width, Top=top, Width=16, Height=21)
    if associate:
        up["Associate"] = I(edit)
    if mn is not None:
        up["Min"] = mn
    if mx is not None:
        up["Max"] = mx
    if spin:
        up["OnChangingEx"] = I(spin)
    if click:
        up["OnClick"] = I(click)
    f.leaf(updown, "TUpDown", **up)


def count_hint(mx):
    # The counts change only by their spin buttons; the field says so where the operator looks.
    return dict(Hint="Меняется только стрелками справа, от 0 до %d; ввод с клавиатуры не принимается" % mx,
                ShowHint=True)


def status_list(f, name, items, left, top, key=None, width=150, **extra):
    props = dict(Left=left, Top=top, Width=width, Height=21, Style=I("csDropDownList"), Items__Strings=items)
    if key:
        props["OnKeyPress"] = I(key)
    props.update(extra)
    f.leaf(name, "TComboBox", **props)


# ---- TFramePPP ------------------------------------------------------------------------------------

def frame_ppp():
    f = Form()
    f.begin("FramePPP", "TFramePPP", Left=0, Top=0, Width=800, Height=600)
    # The fields of the channel rows line up with those of "Основные параметры" below them. The
    # number fields are as wide as their longest text (8 characters) needs, so that the status
    # lists beside them show their longest texts whole ("Нет градуировки(0х08)").
    COL = 8 + 150
    W = 60
    label(f, "Label1", "НАСТРОЙКА КАНАЛА  ", 8, 4)
    label(f, "Label2", "Номер канала", 8, 28)
    label(f, "Label3", "0", 140, 28)
    f.leaf("CheckBox1", "TCheckBox", Left=8, Top=48, Width=120, Height=17, Caption="Подключен")
    f.leaf("CheckBox2", "TCheckBox", Left=140, Top=48, Width=200, Height=17, Caption="Физическое подключение",
           Visible=False)
    label(f, "Label4", "Длина ППП, мм", 8, 76)
    edit_spin(f, "Edit1", "UpDown1", COL, 72, key="Edit6KeyPress", spin="UpDown1ChangingEx", width=W,
              OnChange=I("Edit1Change"))
    label(f, "Label5", "Число ДТ", 8, 102)
    edit_spin(f, "Edit2", "UpDown2", COL, 98, key="Edit2KeyPress", associate=True, mn=0, mx=21, click="UpDown2Click",
              width=W,
              **count_hint(21))
    label(f, "Label6", "Число ДП", 8, 128)
    edit_spin(f, "Edit3", "UpDown3", COL, 124, key="Edit3KeyPress", associate=True, mn=0, mx=5, click="UpDown3Click",
              width=W,
              **count_hint(5))
    label(f, "Label7", "Тип нефтепродукта", 8, 154)
    status_list(f, "ComboBox1", PRODUCTS, COL, 150, key="ComboBox1KeyPress")
    label(f, "Label8", "Заводской номер ППП", 8, 180)
    f.leaf("Edit4", "TEdit", Left=COL, Top=176, Width=W + 16, Height=21, MaxLength=5)
    label(f, "Label9", "Версия ПО", 8, 206)
    edit_spin(f, "Edit5", "UpDown4", COL, 202, key="Edit5KeyPress", associate=True, mn=0, mx=255, width=W)

    # (caption, edit, updown, list, items + empty?, filter, spin)
    main_rows = [
        ("Уровень,мм", "Edit6", "UpDown5", "ComboBox3", MAIN, "Edit6KeyPress"),
        ("Плотность, кг/м3.", "Edit10", "UpDown10", "ComboBox4", MAIN + [""], "Edit6KeyPress"),
        ("Объём,л", "Edit8", "UpDown8", "ComboBox5", MAIN + [""], "Edit6KeyPress"),
        ("Уровень ПТВ,мм", "Edit14", "UpDown14", "ComboBox6", WATER, "Edit6KeyPress"),
        ("Температура,С°", "Edit12", "UpDown12", "ComboBox7", MAIN + [""], "Edit24KeyPress"),
        ("Масса,кг", "Edit16", "UpDown16", "ComboBox8", MAIN + [""], "Edit6KeyPress"),
    ]
    n = 10
    f.begin("GroupBox1", "TGroupBox", Left=8, Top=236, Width=380, Height=30 + 26 * len(main_rows),
            Caption="Основные параметры")
    for i, (cap, e, u, c, items, key) in enumerate(main_rows):
        top = 20 + 26 * i
        label(f, f"Label{n}", cap, 8, top + 4)
        n += 1
        edit_spin(f, e, u, 150, top, key=key, spin=f"{u}ChangingEx", width=W)
        extra = {"OnKeyDown": I("ComboBox3KeyDown")} if c == "ComboBox3" else {}
        # Each list takes the room from its spin button to the group's edge.
        status_list(f, c, items, 150 + W + 22, top, key="ComboBox1KeyPress", width=372 - (150 + W + 22), **extra)
    f.end()

    extra_rows = [
        ("Уровень ДУТ,мм", "Edit18", "UpDown17", None, None, "Edit18KeyPress"),
        ("Темпер. ДУТ,С°", "Edit20", "UpDown19", None, None, "Edit24KeyPress"),
        ("Состояние ДУТ", None, None, "ComboBox15", DUT + [""], None),
        ("Давл.паров.фазы,КПа", "Edit28", "UpDown27", "ComboBox9", VAPOUR + [""], "Edit6KeyPress"),
        ("Темпер. пар.фазы,С°", "Edit22", "UpDown21", "ComboBox10", MAIN + [""], "Edit24KeyPress"),
        ("Темпер. поверхн.,С°", "Edit24", "UpDown23", "ComboBox12", MAIN + [""], "Edit24KeyPress"),
        ("Плотн.пар.фазы,кг/м3", "Edit34", "UpDown22", "ComboBox13", MAIN + [""], "Edit6KeyPress"),
        ("Плотн.поверхн.,кг/м3.", "Edit30", "UpDown29", "ComboBox14", MAIN + [""], "Edit6KeyPress"),
        ("Смещение,мм", "Edit32", "UpDown31", None, None, "Edit6KeyPress"),
        ("Макс. объём,л", "Edit26", "UpDown25", "ComboBox11", MAIN + [""], "Edit6KeyPress"),
    ]
    f.begin("GroupBox2", "TGroupBox", Left=396, Top=4, Width=396, Height=30 + 26 * len(extra_rows),
            Caption="Дополнительные параметры")
    for i, (cap, e, u, c, items, key) in enumerate(extra_rows):
        top = 20 + 26 * i
        label(f, f"Label{n}", cap, 8, top + 4)
        n += 1
        if e:
            edit_spin(f, e, u, 150, top, key=key, spin=f"{u}ChangingEx", width=W)
        if c:
            status_list(f, c, items, 150 + W + 22, top, key="ComboBox1KeyPress", width=388 - (150 + W + 22))
    f.end()

    f.begin("GroupBox3", "TGroupBox", Left=396, Top=300, Width=300, Height=120, Caption="Градуировочные таблицы",
            Visible=False)
    f.leaf("CheckBox3", "TCheckBox", Left=8, Top=20, Width=120, Height=17, Caption="Использовать")
    label(f, f"Label{n}", "Индекс резервуара", 8, 44)
    f.leaf("Edit36", "TEdit", Left=150, Top=40, Width=60, Height=21)
    f.leaf("Button1", "TButton", Left=220, Top=40, Width=70, Height=25, Caption="...")
    f.leaf("ListBox1", "TListBox", Left=8, Top=68, Width=280, Height=44)
    f.end()
    f.end()
    return f.text()


def frame_group(cls, root, connected, count_caption, count_max):
    f = Form()
    f.begin(root, cls, Left=0, Top=0, Width=400, Height=160)
    label(f, "Label1", "НАСТРОЙКА КАНАЛА", 8, 4)
    label(f, "Label2", "НОМЕР КАНАЛА", 8, 28)
    label(f, "Label4", "0", 140, 28)
    f.leaf("CheckBox1", "TCheckBox", Left=8, Top=52, Width=120, Height=17, Caption=connected)
    f.leaf("CheckBox2", "TCheckBox", Left=140, Top=52, Width=200, Height=17, Caption="физическое подключение",
           Visible=False)
    label(f, "Label3", count_caption, 8, 84)
    edit_spin(f, "Edit1", "UpDown1", 300, 80, key="Edit1KeyPress", associate=True, mn=0, mx=count_max, width=40,
              **count_hint(count_max))
    f.end()
    return f.text()


# ---- Sensor frames --------------------------------------------------------------------------------

def sensor_common(f, dp, picture, pic_left):
    label(f, "Label1", " НОМЕР КАНАЛА" if dp else "НОМЕР КАНАЛА", 8, 8)
    label(f, "Label2", "0", 140, 8)
    if dp:
        label(f, "Label5", "Номер датчика ", 8, 32)
        label(f, "Label6", "0", 140, 32)
    else:
        label(f, "Label3", "Номер датчика", 8, 32)
        label(f, "Label4", "0", 140, 32)
    f.leaf("CheckBox1", "TCheckBox", Left=8, Top=56, Width=100, Height=17, Caption="включен", Visible=False,
           OnClick=I("CheckBox1Click"))
    w, h = len(picture[0]), len(picture)
    f.leaf("Image1", "TImage", Left=pic_left, Top=8, Width=w, Height=h, Transparent=True,
           Picture__Data=Binary(picture_data(picture)))


def sensor_buttons(f, top):
    f.leaf("BitBtn1", "TBitBtn", Left=8, Top=top, Width=120, Height=25, Caption="Применить ", OnClick=I("BitBtn1Click"))
    f.leaf("BitBtn2", "TBitBtn", Left=136, Top=top, Width=140, Height=25, Caption="Применить ко всем",
           OnClick=I("BitBtn2Click"))


def frame_dt(pic):
    f = Form()
    f.begin("FrameDT", "TFrameDT", Left=0, Top=0, Width=420, Height=260)
    sensor_common(f, False, pic, 340)
    label(f, "Label5", "Температура, С°", 8, 64)
    edit_spin(f, "Edit1", "UpDown1", 180, 60, key="Edit1KeyPress", spin="UpDown1ChangingEx")
    label(f, "Label6", "Высота установки,мм", 8, 90)
    edit_spin(f, "Edit3", "UpDown3", 180, 86, key="Edit3KeyPress", spin="UpDown3ChangingEx", mn=-32768, mx=32767)
    label(f, "Label7", "Состояние", 8, 116)
    status_list(f, "ComboBox1", DT, 180, 112, key="ComboBox1KeyPress")
    sensor_buttons(f, 150)
    f.end()
    return f.text()


def frame_dp(pic):
    f = Form()
    f.begin("FrameDP", "TFrameDP", Left=0, Top=0, Width=420, Height=260)
    sensor_common(f, True, pic, 340)
    label(f, "Label7", "Плотность,кг/м.куб.", 8, 64)
    edit_spin(f, "Edit1", "UpDown1", 180, 60, key="Edit1KeyPress", spin="UpDown1ChangingEx")
    label(f, "Label8", "Температура, С°", 8, 90)
    edit_spin(f, "Edit3", "UpDown3", 180, 86, key="Edit1KeyPress", spin="UpDown3ChangingEx")
    label(f, "Label9", "Высота установки, мм", 8, 116)
    edit_spin(f, "Edit5", "UpDown5", 180, 112, key="Edit5KeyPress", spin="UpDown5ChangingEx",
              OnKeyDown=I("Edit5KeyDown"))
    label(f, "Label10", "Состояние", 8, 142)
    status_list(f, "ComboBox1", DP, 180, 138, key="ComboBox1KeyPress")
    sensor_buttons(f, 176)
    f.end()
    return f.text()


def frame_ddd(pic):
    f = Form()
    f.begin("FrameDDD", "TFrameDDD", Left=0, Top=0, Width=440, Height=260)
    sensor_common(f, False, pic, 340)
    label(f, "Label5", "Давление, КПа", 8, 64)
    edit_spin(f, "Edit1", "UpDown1", 180, 60, key="Edit1KeyPress", spin="UpDown1ChangingEx")
    label(f, "Label6", "Состояние", 8, 90)
    status_list(f, "ComboBox1", DD, 180, 86, key="ComboBox1KeyPress")
    sensor_buttons(f, 124)
    f.end()
    return f.text()


def frame_ddzo(pic):
    f = Form()
    f.begin("FrameDDZO", "TFrameDDZO", Left=0, Top=0, Width=520, Height=260)
    sensor_common(f, False, pic, 350)
    label(f, "Label5", "Концентрация,%", 8, 64)
    edit_spin(f, "Edit1", "UpDown1", 180, 60, key="Edit1KeyPress", spin="UpDown1ChangingEx")
    label(f, "Label6", "Состояние", 8, 90)
    status_list(f, "ComboBox1", DZO, 180, 86, key="ComboBox1KeyPress")
    f.leaf("RadioGroup1", "TRadioGroup", Left=8, Top=114, Width=160, Height=60, Caption="Тип ДЗО",
           Items__Strings=["НКПР", "Метан"])
    label(f, "Label7", "Состояние, ст.байт", 180, 120, Visible=False)
    status_list(f, "ComboBox2", ["<20%", "20-40%", "40-100%", ">100%"], 180, 140, Visible=False)
    sensor_buttons(f, 184)
    f.end()
    return f.text()


# ---- TFrameSyst -----------------------------------------------------------------------------------

def frame_syst():
    f = Form()
    f.begin("FrameSyst", "TFrameSyst", Left=0, Top=0, Width=900, Height=440)
    label(f, "Label1", "НАСТРОЙКА ПАРАМЕТРОВ СИСТЕМЫ", 8, 4)
    label(f, "Label2", "ВЫБОР ПОРТА", 8, 32)
    f.leaf("ComboBox1", "TComboBox", Left=150, Top=28, Width=140, Height=21, OnKeyPress=I("ComboBox1KeyPress"))
    label(f, "Label3", "MODBusAddres", 8, 60)
    edit_spin(f, "Edit1", "UpDown1", 150, 56, key="Edit1KeyPress", associate=True, mn=30, mx=255, width=60,
              Text="80")
    label(f, "Label4", "Спецификация", 8, 88)
    status_list(f, "ComboBox2", ["Спецификация 1.0", "Спецификация 1.1"], 150, 84, key="ComboBox2KeyPress")
    f.leaf("CheckBox1", "TCheckBox", Left=8, Top=114, Width=180, Height=17, Caption="Клавиатура активна")
    f.leaf("BitBtn1", "TBitBtn", Left=8, Top=140, Width=120, Height=25, Caption="Применить ",
           OnClick=I("BitBtn1Click"))
    label(f, "Label5", "УПРАВЛЯЮЩИЕ ВЫХОДЫ БЗ-7", 8, 180)
    for k in range(1, 9):
        col, row = (0, k - 1) if k <= 4 else (1, k - 5)
        left, top = 8 + col * 440, 200 + row * 58
        f.begin(f"GroupBox{k}", "TGroupBox", Left=left, Top=top, Width=340, Height=50, Caption=f"Секция {k}")
        for j in range(8):
            f.leaf(f"CheckBox{2 + (k - 1) * 8 + j}", "TCheckBox", Left=8 + j * 40, Top=22, Width=38, Height=17,
                   Caption=f"{8 * k - j:02d}")
        f.end()
        f.leaf(f"CheckBox{65 + k}", "TCheckBox", Left=left + 346, Top=top + 22, Width=60, Height=17, Caption="выкл.",
               OnClick=I(f"CheckBox{65 + k}Click"))
    f.end()
    return f.text()


def write(name, text):
    with open(os.path.join(FORMS, name), "w", encoding="utf-8") as out:
        out.write(text)


def main(argv):
    global FORMS, PICTURES
    if len(argv) > 1:
        FORMS = os.path.join(argv[1], "forms")
        PICTURES = os.path.join(argv[1], "pictures")
    os.makedirs(FORMS, exist_ok=True)
    os.makedirs(PICTURES, exist_ok=True)
    pics = {}
    for kind in ("DT", "DP", "DD", "DZO"):
        pics[kind] = sensor_picture(kind)
        with open(os.path.join(PICTURES, f"sensor_{kind.lower()}.png"), "wb") as out:
            out.write(png_bytes(pics[kind]))
    write("TFramePPP.form", frame_ppp())
    write("TFrameDD.form", frame_group("TFrameDD", "FrameDD", "подключен", "Количество датчиков давления", 9))
    write("TFrameDZO.form", frame_group("TFrameDZO", "FrameDZO", "подключен ", "Количество датчиков загазованности ", 5))
    write("TFrameDT.form", frame_dt(pics["DT"]))
    write("TFrameDP.form", frame_dp(pics["DP"]))
    write("TFrameDDD.form", frame_ddd(pics["DD"]))
    write("TFrameDDZO.form", frame_ddzo(pics["DZO"]))
    write("TFrameSyst.form", frame_syst())


if __name__ == "__main__":
    main(sys.argv)
