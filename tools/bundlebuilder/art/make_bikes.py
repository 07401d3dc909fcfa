#!/usr/bin/env python3
"""Writes the thirteen bike models and the layout table their art is drawn from.

    python3 tools/bundlebuilder/art/make_bikes.py

One description per bike below (size, wheel sizes, riding position, masses,
style) gives both outputs, so the drawings always match the bodies:
  content/models/mc<Name>.mdl        model sources for the level compiler
  tools/bundlebuilder/art/BikeLayouts.h   frame sizes and part positions

Model units are metres (8 points each), y up; the model origin is on the ground
below the middle of the wheelbase. Every body starts at angle 0; limbs are
rotated rectangles around their own middle, so their joints all have a
reference angle of 0.
"""

import math
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', '..'))
PT = 8.0          # points per metre
GRAVITY = 50.0

# Riding positions by style, relative to the frame origin, in units of the
# bike's scale k: hip (seat), foot (peg), hand (bar grip), torso lean from
# upright (degrees, forward positive), swing-arm pivot, head-tube top, fork rake.
STYLES = {
    'dirt':    dict(hip=(-0.95, 1.05), foot=(-0.3, -0.35), hand=(1.45, 1.75), lean=28, pivot=(-0.55, -0.15),
                    head=(1.55, 1.25), rake=24,
                    hull=[(-2.35, 0.95), (-1.3, -0.45), (0.6, -0.75), (1.75, 0.35), (1.55, 1.35), (-0.6, 1.05)]),
    'sport':   dict(hip=(-1.0, 1.0), foot=(-0.6, -0.2), hand=(1.25, 1.15), lean=52, pivot=(-0.6, -0.2),
                    head=(1.5, 1.05), rake=24,
                    hull=[(-2.4, 0.95), (-1.2, -0.55), (0.9, -0.8), (2.05, 0.1), (1.7, 1.2), (-0.5, 1.05)]),
    'vintage': dict(hip=(-0.9, 0.95), foot=(-0.2, -0.4), hand=(1.35, 1.65), lean=18, pivot=(-0.55, -0.2),
                    head=(1.45, 1.1), rake=22,
                    hull=[(-2.2, 0.75), (-1.0, -0.6), (0.8, -0.65), (1.65, 0.4), (1.4, 1.2), (-0.7, 0.95)]),
    'quad':    dict(hip=(-0.6, 1.1), foot=(-0.05, -0.35), hand=(1.3, 1.55), lean=26, pivot=(-0.5, -0.2),
                    head=(1.35, 1.15), rake=14,
                    hull=[(-2.35, 0.6), (-2.1, -0.5), (1.9, -0.5), (2.25, 0.5), (1.4, 1.25), (-1.2, 1.1)]),
    'chopper': dict(hip=(-0.85, 0.55), foot=(1.15, -0.4), hand=(1.05, 1.95), lean=-6, pivot=(-0.7, -0.25),
                    head=(1.7, 1.05), rake=36,
                    hull=[(-2.5, 0.55), (-1.5, -0.6), (1.0, -0.6), (1.95, 0.6), (1.6, 1.25), (-0.5, 0.65)]),
    'future':  dict(hip=(-0.9, 1.0), foot=(-0.45, -0.3), hand=(1.3, 1.3), lean=42, pivot=(-0.5, -0.15),
                    head=(1.55, 1.1), rake=26,
                    hull=[(-2.5, 0.9), (-1.4, -0.65), (1.0, -0.8), (2.1, 0.2), (1.65, 1.25), (-0.6, 1.1)]),
    'tank':    dict(hip=(-0.95, 1.1), foot=(-0.3, -0.35), hand=(1.4, 1.7), lean=22, pivot=(-0.6, -0.2),
                    head=(1.5, 1.3), rake=20,
                    hull=[(-2.45, 1.0), (-1.55, -0.7), (1.1, -0.85), (1.95, 0.45), (1.6, 1.45), (-0.6, 1.2)]),
    'rocket':  dict(hip=(-1.0, 1.0), foot=(-0.55, -0.25), hand=(1.3, 1.25), lean=45, pivot=(-0.55, -0.2),
                    head=(1.55, 1.1), rake=24,
                    hull=[(-2.6, 1.0), (-1.45, -0.55), (0.95, -0.8), (2.05, 0.15), (1.65, 1.25), (-0.6, 1.1)]),
    'kids':    dict(hip=(-0.85, 1.05), foot=(-0.25, -0.3), hand=(1.35, 1.7), lean=24, pivot=(-0.5, -0.15),
                    head=(1.45, 1.25), rake=24,
                    hull=[(-2.2, 0.9), (-1.2, -0.45), (0.6, -0.7), (1.65, 0.35), (1.45, 1.3), (-0.6, 1.0)]),
}

# Rider parts at rider scale 1: lengths joint to joint and widths, metres.
RIDER = dict(torso=(2.0, 0.95), upperArm=(1.2, 0.42), lowerArm=(1.15, 0.38), upperLeg=(1.5, 0.56),
             lowerLeg=(1.45, 0.5), headRadius=0.47)

# The bikes. key: art prefix; k: size; wb: wheelbase at k 1; rr/rf: wheel radii;
# lift: frame origin above the higher axle; rider: rider scale; frame/wheel
# masses; sag: suspension sag at rest (m); exhaust: (angle degrees, distance
# points) from the bike table; fork: rear-fork angle offset (None = drawn into
# the frame); stiffness: the table's spring stiffness percent.
BIKES = [
    dict(key='dirt', model='mcDirt', style='dirt', k=1.0, wb=5.0, rr=1.2, rf=1.2, lift=1.0, rider=1.0,
         frameMass=55, wheelMass=9, sag=0.28, exhaust=(-12, 22), fork=None, stiffness=80),
    dict(key='experior', model='mcExperior', style='dirt', k=1.03, wb=5.05, rr=1.22, rf=1.24, lift=1.0, rider=1.0,
         frameMass=56, wheelMass=9, sag=0.27, exhaust=(-10, 22), fork=None, stiffness=80),
    dict(key='theFlash', model='mcTheFlash', style='sport', k=1.0, wb=5.1, rr=1.15, rf=1.15, lift=0.95, rider=1.0,
         frameMass=60, wheelMass=9, sag=0.24, exhaust=(-14, 21), fork=None, stiffness=75),
    dict(key='garry', model='mcGarry', style='vintage', k=1.05, wb=4.9, rr=1.18, rf=1.18, lift=0.95, rider=1.0,
         frameMass=72, wheelMass=10, sag=0.3, exhaust=(-14, 24), fork=None, stiffness=90),
    dict(key='whiteFox', model='mcWhiteFox', style='dirt', k=1.05, wb=5.0, rr=1.2, rf=1.22, lift=1.05, rider=1.0,
         frameMass=54, wheelMass=9, sag=0.28, exhaust=(-14, 24), fork=None, stiffness=75),
    dict(key='rally', model='mcRally', style='dirt', k=1.0, wb=4.9, rr=1.28, rf=1.3, lift=1.05, rider=1.0,
         frameMass=50, wheelMass=8.5, sag=0.32, exhaust=(-14, 22), fork=None, stiffness=80),
    dict(key='quad', model='mcQuad', style='quad', k=1.0, wb=4.5, rr=1.05, rf=1.0, lift=1.05, rider=1.0,
         frameMass=75, wheelMass=12, sag=0.3, exhaust=(-1.5, 31), fork=None, stiffness=70, ropes=True),
    dict(key='skull', model='mcSkull', style='chopper', k=1.0, wb=5.6, rr=1.3, rf=1.15, lift=0.95, rider=1.0,
         frameMass=70, wheelMass=10, sag=0.26, exhaust=(48, 20), fork=None, stiffness=80),
    dict(key='future', model='mcFuture', style='future', k=1.02, wb=5.2, rr=1.25, rf=1.2, lift=1.0, rider=1.0,
         frameMass=58, wheelMass=9, sag=0.26, exhaust=(-12, 22), fork=-6, stiffness=67),
    dict(key='tank', model='mcTank', style='tank', k=1.06, wb=5.1, rr=1.3, rf=1.3, lift=1.05, rider=1.0,
         frameMass=78, wheelMass=12, sag=0.25, exhaust=(-10, 23), fork=None, stiffness=70),
    dict(key='super', model='mcSuper', style='sport', k=1.04, wb=5.3, rr=1.15, rf=1.15, lift=0.95, rider=1.0,
         frameMass=62, wheelMass=9, sag=0.22, exhaust=(-7, 22), fork=-8, stiffness=70),
    dict(key='rocket', model='mcRocket', style='rocket', k=1.05, wb=5.3, rr=1.2, rf=1.18, lift=1.0, rider=1.0,
         frameMass=64, wheelMass=9, sag=0.26, exhaust=(-5, 30), fork=-6, stiffness=80, rocket=True),
    dict(key='kids', model='mcKids', style='kids', k=0.8, wb=4.8, rr=0.95, rf=0.95, lift=0.95, rider=0.72,
         frameMass=34, wheelMass=6, sag=0.22, exhaust=(-17, 18), fork=-7, stiffness=72),
]

RIDER_DENSITY = 6.0
HELPER_SIZE = 0.3


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def mul(a, s):
    return (a[0] * s, a[1] * s)


def length(a):
    return math.hypot(a[0], a[1])


def angle_of(a):
    return math.atan2(a[1], a[0])


def wrap(a):
    while a > math.pi:
        a -= 2 * math.pi
    while a <= -math.pi:
        a += 2 * math.pi
    return a


def joint_point(p, q, l1, l2, prefer):
    """The point l1 from p and l2 from q on the side `prefer` (+1 left of p->q)."""
    d = length(sub(q, p))
    if d >= l1 + l2 or d <= abs(l1 - l2):
        raise SystemExit('limb cannot reach: %.2f for %.2f + %.2f' % (d, l1, l2))
    a = (l1 * l1 - l2 * l2 + d * d) / (2 * d)
    h = math.sqrt(l1 * l1 - a * a)
    u = mul(sub(q, p), 1 / d)
    m = add(p, mul(u, a))
    return add(m, mul((-u[1], u[0]), h * prefer))


def hull(points):
    pts = sorted(set(points))
    if len(pts) < 3:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 1e-9:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 1e-9:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]  # counter-clockwise


def area(poly):
    s = 0.0
    for i in range(len(poly)):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % len(poly)]
        s += x0 * y1 - x1 * y0
    return s / 2


def rect(center, direction, l, w):
    """Counter-clockwise corners of an l x w rectangle along direction, around center, relative to it."""
    u = (math.cos(direction), math.sin(direction))
    n = (-u[1], u[0])
    out = []
    for su, sn in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        out.append(add(mul(u, su * l / 2), mul(n, sn * w / 2)))
    return out


def octagon(r):
    return [(r * math.cos(2 * math.pi * i / 8 + math.pi / 8), r * math.sin(2 * math.pi * i / 8 + math.pi / 8))
            for i in range(8)]


def fmt(v):
    s = '%.4f' % v
    s = s.rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s


def pts(seq):
    return '  '.join('%s %s' % (fmt(x), fmt(y)) for x, y in seq)


def build(b):
    st = STYLES[b['style']]
    k = b['k']
    s = b['rider'] * (1.0 if b['key'] != 'kids' else 1.0)
    wb = b['wb'] * k
    rr, rf = b['rr'] * k, b['rf'] * k
    rear = (-wb / 2, rr)
    front = (wb / 2, rf)
    F = (0.0, max(rr, rf) + b['lift'] * k)

    def at(p):
        return add(F, mul(p, k))
    hip, foot, hand = at(st['hip']), at(st['foot']), at(st['hand'])
    pivot, headTop = at(st['pivot']), at(st['head'])
    hullPts = [at(p) for p in st['hull']]
    frameHull = hull(hullPts)
    assert 3 <= len(frameHull) <= 8, b['key']

    # The rider.
    tl, tw = RIDER['torso'][0] * s, RIDER['torso'][1] * s
    lean = math.radians(st['lean'])
    shoulder = add(hip, (tl * math.sin(lean), tl * math.cos(lean)))
    ual, uaw = RIDER['upperArm'][0] * s, RIDER['upperArm'][1] * s
    lal, law = RIDER['lowerArm'][0] * s, RIDER['lowerArm'][1] * s
    ull, ulw = RIDER['upperLeg'][0] * s, RIDER['upperLeg'][1] * s
    lll, llw = RIDER['lowerLeg'][0] * s, RIDER['lowerLeg'][1] * s
    hr = RIDER['headRadius'] * s
    # Elbow below the shoulder-hand line, knee above (in front of) the hip-foot line.
    elbow = joint_point(shoulder, hand, ual, lal, -1)
    knee = joint_point(hip, foot, ull, lll, +1 if foot[0] >= hip[0] - 0.01 else -1)
    if b['style'] == 'chopper':
        knee = joint_point(hip, foot, ull, lll, +1)
    up = (math.sin(lean), math.cos(lean))
    headC = add(shoulder, add(mul(up, hr * 0.95), (hr * 0.35, 0)))
    neck = add(shoulder, mul(up, hr * 0.25))

    bodies = []  # (name, position, fixtures [(kind, data, density, friction)], image)

    def limb(name, p, q, w, image):
        c = mul(add(p, q), 0.5)
        d = angle_of(sub(q, p))
        l = length(sub(q, p))
        return dict(name=name, pos=c, poly=rect((0, 0), d, l, w), density=RIDER_DENSITY, friction=0.5,
                    image=dict(file=image, w=(l + w) * PT, h=w * PT, angle=d, center=(0, 0)), length=l, width=w,
                    dir=d)

    key = b['key']
    # Frame image box: everything the frame drawing shows.
    exA, exD = math.radians(b['exhaust'][0]), b['exhaust'][1] / PT
    exhaust = sub(F, mul((math.cos(exA), math.sin(exA)), exD))
    rocketNozzle = add(F, mul((math.cos(math.radians(170)), math.sin(math.radians(170))), 29 / PT))
    box = list(frameHull) + [front, headTop, hand, exhaust, add(headTop, (0.1 * k, 0.25 * k)),
                             add(rear, (0, rr * 0.9)), add(front, (0, rf * 0.9)), add(rear, (-rr * 0.5, rr * 0.7))]
    if b['fork'] is None:
        box.append(rear)
    if b.get('rocket'):
        box += [add(rocketNozzle, (-0.3, 0.45)), add(rocketNozzle, (-0.3, -0.45))]
    margin = 0.3
    x0 = min(p[0] for p in box) - margin
    x1 = max(p[0] for p in box) + margin
    y0 = min(p[1] for p in box) - margin
    y1 = max(p[1] for p in box) + margin
    fw, fh = math.ceil((x1 - x0) * PT), math.ceil((y1 - y0) * PT)
    x1, y0 = x0 + fw / PT, y1 - fh / PT
    frameCenter = sub(((x0 + x1) / 2, (y0 + y1) / 2), F)

    def img(p):
        """A bike point in frame-image points, y down from the top-left."""
        return ((p[0] - x0) * PT, (y1 - p[1]) * PT)

    fa = math.pi * 2 / 8
    bodyList = [
        dict(name='bodyFrame', pos=F, poly=[sub(p, F) for p in frameHull],
             density=b['frameMass'] / area(frameHull), friction=0.5,
             image=dict(file=key + 'Frame.png', w=fw, h=fh, angle=0, center=frameCenter)),
        dict(name='bodyRearWheel', pos=rear, circle=rr, density=b['wheelMass'] / (math.pi * rr * rr), friction=0.7,
             image=dict(file=key + 'WheelRear.png', w=math.ceil(2 * rr * PT) + 1, h=math.ceil(2 * rr * PT) + 1,
                        angle=0, center=(0, 0))),
        dict(name='bodyFrontWheel', pos=front, circle=rf, density=b['wheelMass'] / (math.pi * rf * rf),
             friction=0.7,
             image=dict(file=key + 'WheelFront.png', w=math.ceil(2 * rf * PT) + 1, h=math.ceil(2 * rf * PT) + 1,
                        angle=0, center=(0, 0))),
        dict(name='bdHelper', pos=hip, poly=rect((0, 0), 0, HELPER_SIZE, HELPER_SIZE), density=1.0, friction=0.3),
        limb('bdTorso', hip, shoulder, tw, key + 'Torso.png'),
        dict(name='bdHead', pos=headC, poly=octagon(hr), density=RIDER_DENSITY, friction=0.5,
             image=dict(file=key + 'Head.png', w=math.ceil(2 * hr * PT * 1.12) + 1,
                        h=math.ceil(2 * hr * PT * 1.12) + 1, angle=0, center=(0, 0))),
        limb('bdUpperArm', shoulder, elbow, uaw, key + 'UpperArm.png'),
        limb('bdLowerArm', elbow, hand, law, key + 'LowerArm.png'),
        limb('bdUpperLeg', hip, knee, ulw, key + 'UpperLeg.png'),
        limb('bdLowerLeg', knee, foot, llw, key + 'LowerLeg.png'),
    ]
    del fa
    forkInfo = None
    if b['fork'] is not None:
        beta = math.radians(-b['fork'])
        lf = length(sub(pivot, rear))
        t = 0.32 * k
        w = lf * math.cos(beta) + t
        h = lf * math.sin(beta) + t
        # Pivot at the right end, higher by beta; the image centre from the pivot, y up.
        center = (t / 2 - w / 2, -(h / 2 - t / 2))
        bodyList.append(dict(name='bodyRearFork', pos=pivot, poly=rect((0, 0), 0, 0.3 * k, 0.2 * k), density=0.5,
                             friction=0.3, image=dict(file=key + 'RearFork.png', w=math.ceil(w * PT),
                                                      h=math.ceil(h * PT), angle=0, center=center)))
        forkInfo = dict(len=lf, beta=beta, t=t)
    names = {bd['name']: i for i, bd in enumerate(bodyList)}
    order = dict(bodyRearWheel=0, bodyFrontWheel=0, bodyRearFork=1, bodyFrame=3, bdTorso=4, bdUpperLeg=5,
                 bdLowerLeg=6, bdHead=7, bdUpperArm=8, bdLowerArm=9)

    # Suspension: sag at rest from the weight each wheel carries, against the
    # frame-wheel reduced mass the spring frequency is taken over.
    riderMass = sum(bd['density'] * abs(area(bd['poly'])) for bd in bodyList if bd['name'].startswith('bd'))
    carried = (b['frameMass'] + riderMass) / 2
    reduced = b['frameMass'] * b['wheelMass'] / (b['frameMass'] + b['wheelMass'])
    stiffness = carried * GRAVITY / (b['sag'] * k)
    omega = math.sqrt(stiffness / reduced)
    pct = b['stiffness'] / 100.0
    freq = omega / (2 * math.pi) / pct
    ratio = min(0.95, 0.55 / pct)

    joints = []
    rake = math.radians(st['rake'])
    forkAxis = (-math.sin(rake), math.cos(rake))
    joints.append(dict(name='jtWheelRear', type='wheel', a='bodyFrame', b='bodyRearWheel', anchorA=sub(rear, F),
                       anchorB=(0, 0), axis=(0, 1), freq=freq, ratio=ratio))
    joints.append(dict(name='jtWheelFront', type='wheel', a='bodyFrame', b='bodyFrontWheel', anchorA=sub(front, F),
                       anchorB=(0, 0), axis=forkAxis, freq=freq, ratio=ratio))
    if b.get('ropes'):
        for nm, wheel, wp in (('jtRopeFront', 'bodyFrontWheel', front), ('jtRopeRear', 'bodyRearWheel', rear)):
            top = add(wp, (0, 1.2 * k))
            joints.append(dict(name=nm, type='rope', a='bodyFrame', b=wheel, anchorA=sub(top, F), anchorB=(0, 0),
                               maxLength=1.2 * k + 0.35 * k))
    joints.append(dict(name='jtHelperFrame', type='weld', a='bodyFrame', b='bdHelper', anchorA=sub(hip, F),
                       anchorB=(0, 0)))
    joints.append(dict(name='jtHelperTorso', type='weld', a='bdHelper', b='bdTorso', anchorA=(0, 0),
                       anchorB=sub(hip, bodyList[names['bdTorso']]['pos'])))
    joints.append(dict(name='jtHip', type='revolute', a='bdHelper', b='bdUpperLeg', anchorA=(0, 0),
                       anchorB=sub(hip, bodyList[names['bdUpperLeg']]['pos']), limit=(-0.15, 0.15)))

    def bend_limits(parent, child):
        """From straight to folded, through the rest pose (joint angle 0)."""
        straight = wrap(bodyList[names[parent]]['dir'] - bodyList[names[child]]['dir'])
        folded = straight - math.copysign(2.6, straight)
        return (min(straight, folded), max(straight, folded))

    def pos(name):
        return bodyList[names[name]]['pos']
    joints.append(dict(name='jtKnee', type='revolute', a='bdUpperLeg', b='bdLowerLeg', anchorA=sub(knee, pos('bdUpperLeg')),
                       anchorB=sub(knee, pos('bdLowerLeg')), limit=bend_limits('bdUpperLeg', 'bdLowerLeg')))
    joints.append(dict(name='jtShoulder', type='revolute', a='bdTorso', b='bdUpperArm',
                       anchorA=sub(shoulder, pos('bdTorso')), anchorB=sub(shoulder, pos('bdUpperArm')),
                       limit=(-2.6, 1.2)))
    joints.append(dict(name='jtElbow', type='revolute', a='bdUpperArm', b='bdLowerArm',
                       anchorA=sub(elbow, pos('bdUpperArm')), anchorB=sub(elbow, pos('bdLowerArm')),
                       limit=bend_limits('bdUpperArm', 'bdLowerArm')))
    joints.append(dict(name='jtHeadWeld', type='weld', a='bdTorso', b='bdHead', anchorA=sub(neck, pos('bdTorso')),
                       anchorB=sub(neck, pos('bdHead'))))
    joints.append(dict(name='jtHand', type='revolute', a='bodyFrame', b='bdLowerArm', anchorA=sub(hand, F),
                       anchorB=sub(hand, pos('bdLowerArm'))))
    joints.append(dict(name='jtFoot', type='revolute', a='bodyFrame', b='bdLowerLeg', anchorA=sub(foot, F),
                       anchorB=sub(foot, pos('bdLowerLeg'))))
    if forkInfo:
        joints.append(dict(name='jtRearFork', type='weld', a='bodyFrame', b='bodyRearFork', anchorA=sub(pivot, F),
                           anchorB=(0, 0)))

    # The model source.
    out = ['# %s: generated by tools/bundlebuilder/art/make_bikes.py; edit the script, not this file.' % b['model'],
           '# Metres and radians, y up; the origin is on the ground below the middle of the wheelbase.', '']
    for bd in bodyList:
        out.append('body %s {' % bd['name'])
        out.append('    position %s %s' % (fmt(bd['pos'][0]), fmt(bd['pos'][1])))
        out.append('    fixture {')
        out.append('        density %s' % fmt(bd['density']))
        out.append('        friction %s' % fmt(bd['friction']))
        out.append('        group -2')
        if 'circle' in bd:
            out.append('        circle %s' % fmt(bd['circle']))
        else:
            out.append('        polygon %s' % pts(bd['poly']))
        out.append('    }')
        out.append('}')
        out.append('')
    for j in joints:
        out.append('joint %s %s {' % (j['name'], j['type']))
        out.append('    bodies %s %s' % (j['a'], j['b']))
        out.append('    anchorA %s %s' % (fmt(j['anchorA'][0]), fmt(j['anchorA'][1])))
        out.append('    anchorB %s %s' % (fmt(j['anchorB'][0]), fmt(j['anchorB'][1])))
        if j['type'] == 'wheel':
            out.append('    axis %s %s' % (fmt(j['axis'][0]), fmt(j['axis'][1])))
            out.append('    frequency %s' % fmt(j['freq']))
            out.append('    dampingRatio %s' % fmt(j['ratio']))
            out.append('    motor 0 0')
        if 'limit' in j:
            out.append('    limit %s %s' % (fmt(j['limit'][0]), fmt(j['limit'][1])))
        if j['type'] == 'rope':
            out.append('    maxLength %s' % fmt(j['maxLength']))
        out.append('}')
        out.append('')
    images = []
    for bd in bodyList:
        im = bd.get('image')
        if not im:
            continue
        out.append('image {')
        out.append('    body %s' % bd['name'])
        out.append('    file "%s"' % im['file'])
        out.append('    name %s' % im['file'][:-4])
        if im['center'] != (0, 0):
            out.append('    center %s %s' % (fmt(im['center'][0]), fmt(im['center'][1])))
        if im['angle']:
            out.append('    angle %s' % fmt(im['angle']))
        out.append('    renderOrder %d' % order[bd['name']])
        out.append('}')
        images.append((bd, im))
    text = '\n'.join(out).rstrip() + '\n'

    # The layout the art is drawn from (points; frame features in frame-image
    # coordinates, y down).
    lay = dict(key=key, style=b['style'], fw=fw, fh=fh, rr=rr * PT, rf=rf * PT, rider=s,
               rear=img(rear), front=img(front), pivot=img(pivot), hip=img(hip), foot=img(foot), hand=img(hand),
               headTop=img(headTop), exhaust=img(exhaust), rocket=img(rocketNozzle) if b.get('rocket') else None,
               hull=[img(p) for p in frameHull], forkInDrawing=b['fork'] is None,
               fork=(forkInfo['len'] * PT, forkInfo['beta'], forkInfo['t'] * PT) if forkInfo else None,
               limbs={bd['name']: (bd['length'] * PT, bd['width'] * PT) for bd in bodyList if 'length' in bd},
               headR=hr * PT, images=[])
    for bd, im in images:
        cx = (bd['pos'][0] + im['center'][0]) * PT
        cy = (bd['pos'][1] + im['center'][1]) * PT
        ang = im['angle']
        if bd['name'] == 'bodyRearFork':
            ang = angle_of(sub(pivot, rear)) - forkInfo['beta']
            # Turned around the pivot, the image centre moves with it.
            c = im['center']
            ca, sa = math.cos(ang), math.sin(ang)
            cx = (pivot[0] + c[0] * ca - c[1] * sa) * PT
            cy = (pivot[1] + c[0] * sa + c[1] * ca) * PT
        lay['images'].append((im['file'], im['w'], im['h'], cx, cy, ang, order[bd['name']]))
    return text, lay


def header(layouts):
    o = ['#pragma once',
         '// Generated by make_bikes.py beside this file from the same description as',
         '// the bike models (content/models/mc*.mdl); edit the script, not this file.',
         '// Points; frame features in the frame image (origin top-left, y down); part',
         '// positions in the bike (origin on the ground below the wheelbase, y up).',
         '',
         '#include "BikeLayout.h"',
         '',
         'inline const std::vector<BikeLayout>& bikeLayouts() {',
         '    static const std::vector<BikeLayout> layouts = {']

    def p(v):
        return '{%s, %s}' % (fmt(v[0]), fmt(v[1]))
    for l in layouts:
        o.append('        {"%s", "%s", %s, %s, %s, %s, %s,' % (l['key'], l['style'], fmt(l['fw']), fmt(l['fh']),
                                                          fmt(l['rr']), fmt(l['rf']), fmt(l['rider'])))
        o.append('         %s, %s, %s, %s, %s, %s, %s, %s, %s, %s,' % (
            p(l['rear']), p(l['front']), p(l['pivot']), p(l['hip']), p(l['foot']), p(l['hand']), p(l['headTop']),
            p(l['exhaust']), p(l['rocket']) if l['rocket'] else '{0, 0}', 'true' if l['rocket'] else 'false'))
        o.append('         {%s},' % ', '.join(p(q) for q in l['hull']))
        f = l['fork']
        o.append('         %s, %s, %s, %s,' % ('true' if f else 'false', fmt(f[0]) if f else '0',
                                              fmt(f[1]) if f else '0', fmt(f[2]) if f else '0'))
        lm = l['limbs']
        o.append('         %s, %s, %s, %s, %s, %s, {' % (p(lm['bdTorso']), p(lm['bdUpperArm']), p(lm['bdLowerArm']),
                                                       p(lm['bdUpperLeg']), p(lm['bdLowerLeg']), fmt(l['headR'])))
        for (file, w, h, x, y, a, z) in l['images']:
            o.append('             {"%s", %s, %s, %s, %s, %s, %d},' % (file, fmt(w), fmt(h), fmt(x), fmt(y), fmt(a), z))
        o.append('         }},')
    o += ['    };', '    return layouts;', '}', '']
    return '\n'.join(o)


def main():
    layouts = []
    for b in BIKES:
        text, lay = build(b)
        with open(os.path.join(ROOT, 'content', 'models', b['model'] + '.mdl'), 'w') as f:
            f.write(text)
        layouts.append(lay)
    with open(os.path.join(ROOT, 'tools', 'bundlebuilder', 'art', 'BikeLayouts.h'), 'w') as f:
        f.write(header(layouts))


if __name__ == '__main__':
    main()
