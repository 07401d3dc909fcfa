// The built "menu.menudata" and "moreGames.plist" read with python3's
// plistlib, as a third party reads them: every member the screens bind is
// there with its kind, every node has its three position pairs and opacity,
// every image and font is in the bundle, and the fonts hold every character
// of the captions and of the texts the screens write.
#include <gtest/gtest.h>

#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// Loads menu.menudata from the bundle directory given as the first argument and asserts that there
// is exactly one ScGame scene. It indexes that scene's layers by name and asserts on any
// duplicate; every other check appends to problems, so one run reports them all. hd inserts "-hd"
// before the extension, so "a.png" also needs "a-hd.png". A font's characters are the ids on its
// "char id=" lines, and a caption's literal backslash-n pair is dropped before the lookup. nodes
// keeps the first node of each name, and members gives each bound node's required Type.
const char* kCheck = R"PY(
import plistlib, sys, os, re
bundle = sys.argv[1]
root = plistlib.load(open(os.path.join(bundle, 'menu.menudata'), 'rb'))
scenes = root['children']['children']
game = [s for s in scenes if s['Name'] == 'ScGame']
assert len(game) == 1, 'one scene ScGame'
layers = {}
for layer in game[0]['children']:
    assert layer['Name'] not in layers, 'layer twice: ' + layer['Name']
    layers[layer['Name']] = layer
problems = []
# Bound members by layer: name -> kind (B, L, S).
members = {
 'LrMenu': dict([(n, 'Button') for n in ['btnPlay', 'btnOptions', 'btnMultiplayer', 'btnMoreGames', 'btnFacebook',
     'btnTwitter', 'btnWebsite', 'btnGooglePlus', 'btnGooglePlusSignIn', 'btnGooglePlusAchievement',
     'btnGooglePlusLeaderboard', 'btnControl', 'btnGhost', 'btnMusic', 'btnSound', 'btnBack']] + [('spLogo', 'Sprite')]),
 'LrPackSelect': {'btnBack': 'Button', 'btnGarage': 'Button', 'btnGo': 'Button', 'lbTitle': 'Label'},
 'LrPackSelectNode': dict([(n, 'Sprite') for n in ['spPreviewLocked', 'spPreviewUnlocked', 'spLocked', 'spStar',
     'spLock1', 'spLock2', 'spUnlock1', 'spUnlock2', 'spPok1', 'spPok2']] +
     [(n, 'Label') for n in ['lbStarText', 'lbHeader', 'lbUnlock1', 'lbUnlock2', 'lbSubHeader1', 'lbSubHeader2']]),
 'LrPackSelectShop': {'spPreview': 'Sprite'},
 'LrPackSelectFacebook': {'spPreview': 'Sprite', 'spLikeIcon': 'Sprite'},
 'LrTrackSelect': {'spLoad': 'Sprite', 'btnBack': 'Button', 'btnGarage': 'Button', 'lbTitle': 'Label'},
 'LrTrackSelectNode': {'lblTrackName': 'Label', 'spFrame': 'Sprite', 'spStarOn1': 'Sprite', 'spStarOn2': 'Sprite',
     'spStarOn3': 'Sprite', 'spPreview': 'Sprite'},
 'LrTrackSelectShop': {'spPreview': 'Sprite'},
 'LrTrackSelectPage': {},
 'LrMoreGames': {},
}
absent = {'LrTrackSelectNode': ['spLocked'], 'LrPackSelectNode': ['spPreview']}
for name in ['LrGame', 'LrMenu', 'LrStats', 'LrPause', 'LrLevelHint', 'LrPackSelect', 'LrPackSelectNode',
             'LrPackSelectShop', 'LrPackSelectFacebook', 'LrTrackSelect', 'LrTrackSelectPage', 'LrTrackSelectNode',
             'LrTrackSelectShop', 'LrMoreGames', 'LrSummary', 'LrSummaryTime', 'LrSummaryLeaderboard',
             'LrSummaryMultiplayer', 'LrSummaryNewBike', 'LrSummaryNewPack', 'LrSummaryGarage', 'LrSummaryMoreGames',
             'LrShop', 'LrShopNode', 'LrShopNodeCustomize', 'LrShopNodeFacebook']:
    if name not in layers: problems.append('no layer ' + name)
def exists(name):
    return os.path.isfile(os.path.join(bundle, name))
def hd(name):
    base, ext = os.path.splitext(name)
    return base + '-hd' + ext
def fontChars(font):
    ids = set()
    for line in open(os.path.join(bundle, font), encoding='utf-8'):
        m = re.match(r'char id=(\d+)', line)
        if m: ids.add(int(m.group(1)))
    return ids
fontCache = {}
def checkText(where, font, text):
    if font not in fontCache: fontCache[font] = fontChars(font)
    missing = sorted(set(c for c in text.replace('\\n', '') if ord(c) not in fontCache[font]))
    if missing: problems.append('%s: %s lacks %r' % (where, font, missing))
for lname, layer in layers.items():
    for key in ['backgroundImageIPhone', 'backgroundImageIPhone5', 'backgroundImageIPad']:
        if key in layer and not (exists(layer[key]) and exists(hd(layer[key]))):
            problems.append('%s: no background %s' % (lname, layer[key]))
    nodes = {}
    for node in layer.get('children', []):
        where = lname + '/' + node.get('Name', '?')
        if 'Name' in node: nodes.setdefault(node['Name'], node)
        for device in ['IPhone', 'IPhone5', 'IPad']:
            for axis in 'xy':
                if not isinstance(node.get('position%s.%s' % (device, axis)), int):
                    problems.append(where + ': no position' + device + '.' + axis)
        if node.get('opacity') != 255 and not isinstance(node.get('opacity'), int):
            problems.append(where + ': no opacity')
        if node.get('Type') not in ('Button', 'Label', 'Sprite'): problems.append(where + ': Type')
        for key in ['image', 'imageAlternate', 'imageIPhone', 'imageIPhone5', 'imageIPad']:
            if node.get(key) and not (exists(node[key]) and exists(hd(node[key]))):
                problems.append('%s: no image %s' % (where, node[key]))
        if 'font' in node:
            if not (exists(node['font']) and exists(hd(node['font']))):
                problems.append('%s: no font %s' % (where, node['font']))
            else:
                checkText(where, node['font'], node.get('caption', '') + node.get('captionAlternate', ''))
        if 'controllerButton' in node and not node.get('controllerScale'):
            problems.append(where + ': controllerButton without controllerScale')
    for member, kind in members.get(lname, {}).items():
        if member not in nodes: problems.append('%s: no member %s' % (lname, member))
        elif nodes[member]['Type'] != kind: problems.append('%s: %s is not a %s' % (lname, member, kind))
    for member in absent.get(lname, []):
        if member in nodes: problems.append('%s: %s must be absent' % (lname, member))
# Texts the screens write into labels of these fonts.
written = {'menuFontBig.fnt': 'Select Stage Multiplayer Lobby',
           'menuFont.fnt': '0123456789/' + ''.join(chr(c) for c in range(32, 127)),
           'menuFontSmall.fnt': 'Collect 0123456789 stars, left Like us on Facebook Unlock Watch videos Win Play multiplayer games Make a 50m 100m 200m Wheelie 360 720 front back flip',
           'arial10w.fnt': 'Loading...'}
for font, text in written.items(): checkText('written', font, text)
# The more-games list ships empty.
more = plistlib.load(open(os.path.join(bundle, 'moreGames.plist'), 'rb'))
if more.get('Nodes') != []: problems.append('moreGames.plist: the shipped list must be empty')
print('\n'.join(problems) if problems else 'OK')
)PY";

// The script exits with 0 whether or not it finds problems, so the exit code only shows that it
// ran to the end. A failed assert or a file it cannot open raises an exception instead, and the
// traceback appears in r.output. The output must be exactly "OK\n"; otherwise gtest shows the
// problem lines, one per line. The written texts include every printable ASCII character for
// menuFont.fnt, and the shipped moreGames.plist must hold an empty Nodes array.
TEST(MenuDescriptionContent, EveryBoundMemberImageFontAndCharacterIsThere) {
    CommandResult r = runPython(kCheck, {VM_BUNDLE_DIR});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "OK\n");
}

}  // namespace
