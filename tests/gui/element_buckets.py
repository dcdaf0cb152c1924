#!/usr/bin/env python3
# Prints the bucket table of YElementRegistryTest: Jenkins's one-at-a-time hash of each
# lower-cased element and value-type name (with its final mixing steps), masked to the table size.
# Kept beside the test as the independent oracle of YElementRegistry::BucketOf.
ELEMENTS = """grid top left right bottom corner vertical horizontal overlay occupyborder control panel display
editor container static label multilinestatic button repeaterbutton checkbox comboedit edit
multilineedit tabset listbox treecontrol menubar progressbar scrollbar tracker vtracker rotator knob
valuebutton zoomer splitter switcher selector directorytree coloreditor colorselectbutton filelistbox
fileselector grapheditor signalgeneratoreditor vector2deditor""".split()
VALUE_TYPES = """int int32 int64 int16 float double stepdouble percents signalgeneratorshape frequency
frequencylog frequencylinear volume panorama pitch timems stdicon stdbitmap stdcursor stdfont stdcolor
horizontalobjectlayout verticalobjectlayout language country threadpriority controltype captiontype
modalvalue checkboxstate""".split()


def one_at_a_time(text):
    h = 0
    for ch in text.lower():
        h = (h + ord(ch)) & 0xFFFFFFFF
        h = (h + (h << 10)) & 0xFFFFFFFF
        h ^= h >> 6
    h = (h + (h << 3)) & 0xFFFFFFFF
    h ^= h >> 11
    return h


rows = ['{"%s", %d, 32}' % (n, one_at_a_time(n) & 31) for n in ELEMENTS]
rows += ['{"%s", %d, 8}' % (n, one_at_a_time(n) & 7) for n in VALUE_TYPES]
print(",\n".join(rows))
