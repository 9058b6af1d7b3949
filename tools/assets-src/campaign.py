"""The demo campaign's recipe, read by tools/make-campaign.

One entry per business level of the map, in the map's order (locations 0 to
22 without the mini-games at 7 and 15). Each level names its places, what the
build menu may offer there (the shop's upgrades decide which of them are
open: see assets/README.md, "The campaign"), its money and stock, at most
four goals (the play screen shows four goal lines), its random events and the
script a player's commands follow to win it within its time. Events fire at
fixed times on named places (ranges whose ends are equal), so that a script
can answer them.
"""

# Columns and rows of the building places on the first level's meadow; the
# main road runs at y 370, the play screen's menus cover the top 180 units.
COLUMNS = [40, 240, 445, 640, 840]
ROWS = [190, 280, 470, 560]

HOTELS = ["Camping1", "Camping2", "Hostel1", "GuestHouse1"]
JOYS = ["Cafe", "AquaPark", "Statue", "Garden"]
FACTORIES = ["TruckStation", "REAgency"]
ALL = HOTELS + JOYS + FACTORIES

# The mini-games' map ranks: Score, ExpertScore and Time in seconds. The
# auction gives 15 points a pick for 20 s; the hidden-object games end with
# their configured 1500.
MINIGAMES = [
    ("minigame_auction", 90, 150, 20),
    ("minigame_hidden", 800, 1500, 150),
    ("minigame_hidden2", 800, 1500, 150),
]


def place(name, column, row, kind="BuildingPlace", owned=True, luck=0):
    return {"name": name, "x": COLUMNS[column], "y": ROWS[row], "type": kind, "owned": owned, "luck": luck}


def other(name, column, row, kind):
    return place(name, column, row, kind, owned=False)


def goal(kind, text=None, **attributes):
    g = {"type": kind}
    g.update(attributes)
    if text:
        g["text"] = text
    return g


def once(kind, ms, places="", types=""):
    e = {"type": "OneTime%sRequest" % kind, "TimeRange": "%d,%d" % (ms, ms)}
    if places:
        e["PlaceNames"] = places
    if types:
        e["BuildingTypes"] = types
    return e


def regular(kind, first, period, last=0, places="", types="", **more):
    e = {"type": "Regular%sRequest" % kind, "FirstTimeRange": "%d,%d" % (first, first),
         "PeriodRange": "%d,%d" % (period, period)}
    if last:
        e["LastTimeRange"] = "%d,%d" % (last, last)
    if places:
        e["PlaceNames"] = places
    if types:
        e["BuildingTypes"] = types
    e.update(more)
    return e


def letters(first, period, types="Camping1;Camping2", places=""):
    return regular("Letter", first, period, places=places, types=types, MoneyRange="10,10",
                   WaitTimeRange="12000,12000")


def rain(first, period):
    return {"type": "RegularWeatherEffectRequest", "FirstTimeRange": "%d,%d" % (first, first),
            "PeriodRange": "%d,%d" % (period, period), "DurationTimeRange": "5000,8000"}


def level(number, folder=None, **fields):
    name = str(number)
    entry = {"name": name, "folder": folder or "level" + name}
    entry.update(fields)
    return entry


def levels():
    result = []
    add = result.append

    # Location 0: the tutorial's level. Campings only (the free upgrade);
    # money letters on the campings, one breakdown of the first camping, rain.
    add(level(1, keepDocuments=True, unlocks="level2",
              info="Build up a small holiday resort on the meadow.",
              about="campings only, letters, one breakdown, rain.",
              build=["Camping1", "Camping2"],
              config={"money": 15000, "materials": 100, "workers": 3},
              goals=[goal("Money", "Earn $25,000", Value=25000),
                     goal("Income", Value=1500),
                     goal("GuestsCount", Value=20),
                     goal("HaveTypedBuildingsCount", "Run three campings", BuildingTypes="Camping1;Camping2",
                          Value=3, MustOwn=True)],
              events=[letters(20000, 15000),
                      once("BrokenBuilding", 40000, places="Place4"),
                      rain(30000, 60000)],
              score=1000, expert=1600, time=300,
              plan="Two campings, the breakdown mended.",
              script=[(1000, "build Place1 Camping1"),
                      (1000, "build Place2 Camping1"),
                      (41000, "repair Place4")]))

    # Location 1: the second tutorial's level: two campings on empty places.
    add(level(2, keepDocuments=True, unlocks="level3",
              info="Grow the resort on the meadow further.",
              about="two campings to build, nothing that breaks or gets dirty.",
              build=["Camping1", "Camping2"],
              config={"money": 9000, "materials": 100, "workers": 3},
              goals=[goal("HaveTypedBuildingsCount", "Build two campings", BuildingTypes="Camping1", Value=2,
                          MustOwn=True)],
              events=[],
              score=1500, expert=2400, time=240,
              plan="Two campings.",
              script=[(1000, "build Place1 Camping1"),
                      (1000, "build Place2 Camping1")]))
    return result
