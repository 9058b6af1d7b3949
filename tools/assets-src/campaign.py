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

# Columns and rows of the building places on the first level's meadow. The
# play screen's bar and tab panel cover the top 214 units and its goals and
# stock lines start at y 676; a place draws from 34 above its top (a money
# letter) to 64 below it, so the rows keep within those: two above the main
# road (y 412 to 460, driven at y 430), two below it.
COLUMNS = [40, 240, 445, 640, 840]
ROWS = [250, 340, 508, 598]

HOTELS = ["Camping1", "Camping2", "Hostel1", "GuestHouse1"]
JOYS = ["Cafe", "AquaPark", "Statue", "Garden"]
FACTORIES = ["TruckStation", "REAgency"]
ALL = HOTELS + JOYS + FACTORIES

# The mini-games' map ranks: Score, ExpertScore and Time in seconds. The
# auction gives 15 points a pick for 20 s: the expert's 16 picks ask for
# about one a second (a good player's 19 or 20 leave room), the pass's 5 one
# every three seconds with time to spare. The hidden-object games end with their configured
# 1500 whenever the last thing is found; their Time is what the map shows as
# the expert time.
MINIGAMES = [
    ("minigame_auction", 75, 240, 20),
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
    # The starting money pays for one camping of the three: the others come
    # from the income. Days of 5 s, so that a play started 30 or 90 s late
    # meets the days as one started at once.
    add(level(1, keepDocuments=True, unlocks="level2",
              info="Build up a small holiday resort on the meadow.",
              about="campings only, letters, one breakdown, rain.",
              build=["Camping1", "Camping2"],
              config={"money": 6000, "materials": 100, "workers": 3, "day": 5},
              goals=[goal("Money", "Have $25,000", Value=25000),
                     goal("Income", Value=2300),
                     goal("GuestsCount", Value=32),
                     goal("HaveTypedBuildingsCount", "Run four campings", BuildingTypes="Camping1;Camping2",
                          Value=4, MustOwn=True)],
              # The letters and the rain need no answer: they come at drawn times.
              events=[{"type": "RegularLetterRequest", "FirstTimeRange": "12000,20000",
                       "PeriodRange": "12000,18000", "BuildingTypes": "Camping1;Camping2",
                       "MoneyRange": "10,10", "WaitTimeRange": "12000,12000"},
                      once("BrokenBuilding", 40000, places="Place4"),
                      {"type": "RegularWeatherEffectRequest", "FirstTimeRange": "4000,9000",
                       "PeriodRange": "40000,60000", "DurationTimeRange": "5000,8000"}],
              score=1500, expert=2500, time=150,
              plan="Three campings as the money comes, the breakdown mended.",
              script=[(10000, "build Place1 Camping1"), (20100, "build Place2 Camping1"), (35150, "build Place3 Camping1"), (45150, "repair Place4")],
              goodPlan="Three campings as soon as the money comes, the breakdown mended at once.",
              good=[(1000, "build Place1 Camping1"), (15100, "build Place2 Camping1"), (30150, "build Place3 Camping1"), (40050, "repair Place4")]))

    # Location 1: the second tutorial's level: campings on empty places, the
    # starting money for one of them.
    add(level(2, keepDocuments=True, unlocks="level3",
              info="Grow the resort on the meadow further.",
              about="three campings to build from the income, nothing that breaks or gets dirty.",
              build=["Camping1", "Camping2"],
              config={"money": 6000, "materials": 100, "workers": 3, "day": 5},
              goals=[goal("HaveTypedBuildingsCount", "Run three campings", BuildingTypes="Camping1;Camping2",
                          Value=3, MustOwn=True),
                     goal("Money", "Have $15,000", Value=15000)],
              events=[],
              score=2500, expert=4000, time=150,
              plan="Three campings.",
              script=[(11000, "build Place1 Camping1"), (41200, "build Place2 Camping1"), (61250, "build Place3 Camping1")],
              goodPlan="Three campings as soon as the money comes.",
              good=[(1000, "build Place1 Camping1"), (31150, "build Place2 Camping1"), (51250, "build Place3 Camping1")]))

    # Location 2: sale offers. Another owner's camping comes up for sale
    # again and again until it is bought.
    add(level(3, unlocks="level4",
              info="Buy a camping that comes up for sale and run five.",
              about="a camping of another owner for sale until bought, letters, rain.",
              places=[place("Place1", 0, 0, luck=1), place("Place2", 2, 0), place("Place3", 4, 0),
                      place("Place4", 0, 2, "Camping1"), other("Place5", 2, 2, "Camping1"),
                      other("Place6", 4, 2, "Hostel1")],
              build=["Camping1", "Camping2"],
              config={"money": 7000, "day": 5},
              goals=[goal("TypedHistoryActionsCount", "Buy a camping for sale", Action=2, BuildingTypes="Camping1",
                          Value=1),
                     goal("HaveTypedBuildingsCount", "Run five campings", BuildingTypes="Camping1;Camping2", Value=5,
                          MustOwn=True),
                     goal("Money", "Have $36,000", Value=36000)],
              events=[regular("SellBuilding", 15000, 14500, types="Camping1"), letters(25000, 20000),
                      rain(20000, 50000)],
              score=1500, expert=2400, time=150,
              plan="The camping for sale bought, three campings built.",
              script=[(11000, "build Place1 Camping1"), (22000, "build Place2 Camping1"), (36150, "build Place3 Camping1"), (47150, "buy Place5")],
              goodPlan="The camping for sale bought, three campings built as the money comes.",
              good=[(2000, "build Place1 Camping1"), (16550, "buy Place5"), (21100, "build Place2 Camping1"), (31150, "build Place3 Camping1")]))

    # Location 3: the hostel (the first obligatory upgrade) and breakdowns:
    # the old camping breaks down again and again, and two repairs are a goal.
    add(level(4, unlocks="level5",
              tutorial=['Hostels are on sale now: they cost more than campings and bring more guests. The old camping breaks down again and again: click it and repair it, or the level cannot end.'],
              info="Hostels bring more guests. Keep the old camping running.",
              about="hostels, regular breakdowns of the old camping, letters.",
              places=[place("Place1", 0, 0), place("Place2", 2, 0), place("Place3", 4, 0),
                      place("Place4", 0, 2, "Camping1"), place("Place5", 2, 2), other("Place6", 4, 2, "Hostel1")],
              build=["Camping1", "Camping2", "Hostel1"],
              config={"money": 10000, "day": 5},
              goals=[goal("HaveTypedBuildingsCount", "Run two hostels", BuildingTypes="Hostel1", Value=2, MustOwn=True),
                     goal("TypedHistoryActionsCount", "Repair the old camping twice", Action=4,
                          BuildingTypes="Camping1;Camping2", PlaceNames="Place4", Value=2),
                     goal("Income", Value=4000),
                     goal("Money", "Have $36,000", Value=36000)],
              events=[regular("BrokenBuilding", 20000, 14500, places="Place4", types="Camping1;Camping2"),
                      letters(30000, 20000)],
              score=2000, expert=3200, time=160,
              plan="Two hostels and two campings as the money comes, the old camping mended whenever it breaks.",
              script=[(11000, "build Place1 Hostel1"), (46200, "build Place2 Hostel1"), (61200, "repair Place4"), (72200, "build Place3 Camping1"), (83200, "build Place5 Camping1"), (98200, "repair Place4")],
              goodPlan="Two hostels and two campings as soon as the money comes, the old camping mended at once.",
              good=[(2000, "build Place1 Hostel1"), (21550, "repair Place4"), (22550, "build Place3 Camping1"), (41200, "build Place2 Hostel1"), (56250, "build Place5 Camping1"), (57250, "repair Place4"), (81550, "repair Place4"), (96550, "repair Place4")]))

    # Location 4: the cafe, an attraction that serves the hotels round it and
    # holds a happy hour; built unfinished, it opens once restored.
    add(level(5, unlocks="level6",
              tutorial=['A cafe serves the guests of the hotels round it. A new cafe is not open yet: its sign says so. Click it and press Open to fit it out; only an open cafe serves and earns. Then its happy hour raises its income for a while.'],
              info="A cafe serves the guests of the hotels round it.",
              about="a cafe to build, restore and run, a hostel, one breakdown.",
              places=[place("Place1", 1, 0), place("Place2", 2, 0), place("Place3", 3, 0),
                      place("Place4", 1, 1, "Camping1"), place("Place5", 2, 2, "Hostel1"), place("Place6", 3, 2)],
              build=["Camping1", "Camping2", "Hostel1", "Cafe"],
              config={"money": 12000, "day": 5},
              goals=[goal("TypedHistoryActionsCount", "Hold a happy hour at the cafe", Action=5, BuildingTypes="Cafe",
                          Value=1),
                     goal("HaveTypedBuildingsCount", "Run two hostels", BuildingTypes="Hostel1", Value=2,
                          MustOwn=True),
                     goal("Income", Value=5000),
                     goal("Money", "Have $70,000", Value=70000)],
              events=[once("BrokenBuilding", 30000, places="Place5"), letters(25000, 20000)],
              score=2500, expert=4000, time=170,
              plan="A cafe restored and its happy hour, a hostel and campings, the breakdown mended.",
              script=[(11000, "build Place2 Cafe"), (26150, "build Place6 Hostel1"), (41150, "repair Place5"), (65250, "restore Place2"), (81050, "feature Place2 0"), (92050, "build Place1 Camping1"), (103050, "build Place3 Camping1")],
              goodPlan="A cafe restored and its happy hour, a hostel and campings as soon as the money comes.",
              good=[(2000, "build Place1 Camping1"), (3000, "build Place3 Camping1"), (16100, "build Place6 Hostel1"), (31050, "repair Place5"), (36150, "build Place2 Cafe"), (51250, "restore Place2"), (63050, "feature Place2 0")]))

    # Location 5: the statue raises the income round it and gets dirty, again
    # and again, whichever place it stands on.
    add(level(6, unlocks="level7",
              tutorial=["A statue raises the income of the buildings round it, but it gets dirty again and again: a dirty statue gives no bonus and holds the level back until you clean it."],
              info="A statue raises the income of the hotels round it. Keep it clean.",
              about="a statue to build and clean whenever it gets dirty, hotels round it.",
              places=[place("Place1", 0, 0), place("Place2", 1, 0), place("Place3", 2, 0),
                      place("Place4", 0, 1, "Hostel1"), place("Place5", 2, 1, "Camping1"),
                      other("Place6", 3, 2, "Camping1"), place("Place7", 4, 2, "Hostel1")],
              build=["Camping1", "Camping2", "Hostel1", "Cafe", "Statue"],
              config={"money": 6000, "day": 5},
              goals=[goal("TypedHistoryActionsCount", "Clean statues three times", Action=8, BuildingTypes="Statue",
                          Value=3),
                     goal("HaveTypedBuildingsCount", "Run four hotels beside a clean statue",
                          BuildingTypes="Camping1;Camping2;Hostel1", MinIncomeBonus=10, Value=4, MustOwn=True),
                     goal("Money", "Have $90,000", Value=90000)],
              events=[regular("DirtyBuilding", 15000, 14500, types="Statue")],
              score=3000, expert=4800, time=135,
              plan="A statue and hotels round it, the statue cleaned whenever it gets dirty.",
              script=[(11000, "build Place2 Statue"), (22000, "build Place1 Camping1"), (33000, "build Place3 Camping1"), (48000, "clean Place2"), (80550, "clean Place2"), (110550, "clean Place2")],
              goodPlan="A statue and hotels round it as soon as the money comes, the statue cleaned at once.",
              good=[(2000, "build Place2 Statue"), (6050, "build Place1 Camping1"), (21100, "build Place3 Hostel1"), (31550, "clean Place2"), (61550, "clean Place2"), (91550, "clean Place2")]))

    # Location 6: the garden, and buyers for the player's own buildings.
    add(level(7, unlocks="minigame_auction",
              tutorial=['Gardens raise the income round them too. To sell a building, click it and choose Sell: a buyer calls after a while with an offer you can accept or decline.'],
              info="Sell an old camping to a buyer and plant a garden.",
              about="a garden, a camping put up for sale and its buyer, rain.",
              places=[place("Place1", 0, 0), place("Place2", 1, 0), place("Place3", 2, 0),
                      place("Place4", 0, 2, "Camping1"), place("Place5", 1, 2, "Hostel1"),
                      place("Place6", 2, 2, "Camping1")],
              build=["Camping1", "Camping2", "Hostel1", "Cafe", "Statue", "Garden"],
              config={"money": 12000, "day": 5, "buyTime": "10000;10000", "buyWait": "20000;20000"},
              goals=[goal("TypedHistoryActionsCount", "Sell a camping to a buyer", Action=3, BuildingTypes="Camping1",
                          Value=1),
                     goal("HaveTypedBuildingsCount", "Plant a garden", BuildingTypes="Garden", Value=1, MustOwn=True),
                     goal("Income", Value=4800),
                     goal("Money", "Have $90,000", Value=90000)],
              events=[rain(15000, 40000), letters(20000, 20000, types="Hostel1")],
              score=3500, expert=5600, time=150,
              plan="A camping sold to its buyer, a garden and hostels.",
              script=[(11000, "build Place2 Garden"), (22000, "forsale Place4"), (37050, "sell Place4"), (48050, "build Place1 Hostel1"), (59050, "build Place3 Hostel1"), (70050, "upgrade Place6")],
              goodPlan="A camping sold to its buyer, a garden and hostels as soon as the money comes.",
              good=[(2000, "forsale Place4"), (3000, "build Place1 Hostel1"), (13050, "sell Place4"), (14050, "build Place3 Hostel1"), (21100, "build Place2 Garden"), (31150, "upgrade Place6")]))

    # Location 8: the truck station opens the supply businesses; materials.
    add(level(8, unlocks="level9",
              tutorial=['The truck station opens the supply businesses and makes materials cheaper. Once it is built, press Open to fit it out; its express delivery brings the next materials order twice as fast.'],
              info="A truck station brings building materials cheaper and, on an express, sooner.",
              about="a truck station to build, restore and run, little stock.",
              places=[place("Place1", 0, 0), place("Place2", 1, 0), place("Place3", 3, 0),
                      place("Place4", 0, 2, "Hostel1"), place("Place5", 1, 2, "Hostel1"), place("Place6", 3, 2)],
              build=["Camping1", "Camping2", "Hostel1", "Cafe", "Statue", "Garden", "TruckStation"],
              config={"money": 20000, "materials": 30, "day": 5},
              goals=[goal("TypedHistoryActionsCount", "Run an express delivery", Action=5,
                          BuildingTypes="TruckStation", Value=1),
                     goal("HaveTypedBuildingsCount", "Run five hostels", BuildingTypes="Hostel1", Value=5,
                          MustOwn=True),
                     goal("Money", "Have $110,000", Value=110000)],
              events=[letters(20000, 20000, types="Hostel1")],
              score=4000, expert=6400, time=170,
              plan="A truck station restored, materials ordered on an express delivery, three hostels.",
              script=[(11000, "build Place6 TruckStation"), (22000, "build Place1 Hostel1"), (37000, "restore Place6"), (48000, "materials 0"), (63000, "feature Place6 0"), (74000, "build Place2 Hostel1"), (85000, "build Place3 Hostel1")],
              goodPlan="A truck station restored, materials ordered on an express delivery, three hostels as soon as the money comes.",
              good=[(2000, "build Place6 TruckStation"), (3000, "build Place1 Hostel1"), (21100, "restore Place6"), (31250, "feature Place6 0"), (32250, "materials 0"), (36150, "build Place2 Hostel1"), (46200, "build Place3 Hostel1")]))

    # Location 9: the guest house, and workers hired. The resort starts
    # halfway to its first rating star.
    add(level(9, unlocks="level10",
              tutorial=['Guest houses are the biggest hotels yet. Workers are few: hire one more from the workers panel.'],
              info="Guest houses need hands: hire a worker.",
              about="guest houses, a worker to hire, a breakdown, letters.",
              places=[place("Place1", 0, 0), place("Place2", 1, 0), place("Place3", 3, 0), place("Place4", 4, 0),
                      place("Place5", 0, 2, "Hostel1"), place("Place6", 1, 2, "Camping1"),
                      place("Place7", 3, 2, "Hostel1")],
              build=["Camping1", "Camping2", "Hostel1", "GuestHouse1", "Cafe", "Statue", "Garden", "TruckStation"],
              config={"money": 30000, "rating": 25, "day": 5},
              goals=[goal("Workers", Value=4),
                     goal("HaveTypedBuildingsCount", "Run two guest houses", BuildingTypes="GuestHouse1", Value=2,
                          MustOwn=True),
                     goal("Income", Value=9000),
                     goal("Money", "Have $180,000", Value=180000)],
              events=[once("BrokenBuilding", 11000, places="Place5"), letters(15000, 15000, types="Hostel1")],
              score=4500, expert=7200, time=180,
              plan="Guest houses and a hostel, a worker hired, the breakdown mended.",
              script=[(11000, "build Place1 GuestHouse1"), (22000, "build Place2 GuestHouse1"), (37000, "repair Place5"), (61250, "workers 0"), (72250, "build Place3 Hostel1"), (83250, "build Place4 GuestHouse1")],
              goodPlan="Guest houses and a hostel, a worker hired as soon as the money comes, the breakdown mended.",
              good=[(2000, "build Place1 GuestHouse1"), (12050, "repair Place5"), (13050, "build Place4 Hostel1"), (16100, "build Place2 GuestHouse1"), (31150, "build Place3 GuestHouse1"), (61250, "workers 0")]))

    # Location 10: the real estate agency raises the price of the player's
    # buildings; two sales to buyers.
    add(level(10, unlocks="level11",
              tutorial=['A real estate agency makes your buildings worth more to their buyers.'],
              info="A real estate agency gets better prices. Sell two old campings.",
              about="a real estate agency, two campings sold to buyers, rain.",
              places=[place("Place1", 0, 0), place("Place2", 2, 0), place("Place3", 4, 0),
                      place("Place4", 0, 2, "Camping1"), place("Place5", 2, 2, "Camping1"),
                      place("Place6", 4, 2, "Hostel1"), place("Place7", 3, 3, "Hostel1")],
              build=["Camping1", "Camping2", "Hostel1", "GuestHouse1", "Cafe", "Statue", "Garden", "TruckStation",
                     "REAgency"],
              config={"money": 22000, "day": 5, "buyTime": "8000;8000", "buyWait": "20000;20000"},
              goals=[goal("TypedHistoryActionsCount", "Sell two campings", Action=3, BuildingTypes="Camping1",
                          Value=2),
                     goal("HaveTypedBuildingsCount", "Run a real estate agency", BuildingTypes="REAgency", Value=1,
                          MustOwn=True),
                     goal("Income", Value=6000),
                     goal("Money", "Have $180,000", Value=180000)],
              events=[rain(10000, 40000), letters(20000, 20000, types="Hostel1")],
              score=5000, expert=8000, time=205,
              plan="The agency restored, two campings sold, guest houses.",
              script=[(11000, "build Place2 REAgency"), (22000, "build Place1 GuestHouse1"), (37000, "restore Place2"), (48000, "forsale Place4"), (63000, "sell Place4"), (74000, "forsale Place5"), (89000, "sell Place5"), (100000, "build Place3 GuestHouse1")],
              goodPlan="The agency restored, two campings sold, guest houses as soon as the money comes.",
              good=[(2000, "build Place1 GuestHouse1"), (16100, "build Place3 GuestHouse1"), (26150, "build Place2 REAgency"), (39500, "restore Place2"), (40500, "forsale Place4"), (41500, "forsale Place5"), (49550, "sell Place4"), (50550, "sell Place5")]))

    # Location 11: the aqua park, the biggest attraction, and its wave show.
    add(level(11, unlocks="level12",
              tutorial=['The aqua park draws crowds. Restore it once it is built, then put on its wave show.'],
              info="An aqua park draws crowds. Put on its wave show.",
              about="an aqua park to build, restore and run, hotels round it, letters.",
              places=[place("Place1", 1, 0), place("Place2", 2, 0), place("Place3", 3, 0),
                      place("Place4", 1, 2, "Hostel1"), place("Place5", 2, 2, "Hostel1"),
                      place("Place6", 3, 2, "Camping1"), place("Place7", 2, 3)],
              build=ALL,
              config={"money": 75000},
              goals=[goal("TypedHistoryActionsCount", "Put on a wave show", Action=5, BuildingTypes="AquaPark",
                          Value=1),
                     goal("GuestsCount", Value=50),
                     goal("Income", Value=7000)],
              events=[letters(20000, 15000, types="Hostel1"), once("BrokenBuilding", 35000, places="Place6")],
              score=5500, expert=8800, time=360,
              plan="The aqua park and a guest house, its wave show, the camping mended.",
              script=[(1000, "build Place2 AquaPark"), (1000, "build Place7 GuestHouse1"),
                      (18000, "restore Place2"), (36000, "repair Place6"), (36000, "feature Place2 0")]))

    # Location 12: two features at once.
    add(level(12, unlocks="level13",
              tutorial=['Some goals ask for two shows at once: start the happy hour while an express delivery runs.'],
              info="Hold a happy hour while the trucks run an express.",
              about="a cafe and a truck station whose features must run together.",
              places=[place("Place1", 0, 0), place("Place2", 1, 0), place("Place3", 3, 0),
                      place("Place4", 0, 2, "Camping1"), place("Place5", 1, 2, "Hostel1"),
                      place("Place6", 3, 2, "GuestHouse1"), place("Place7", 4, 2)],
              build=ALL,
              config={"money": 70000, "materials": 60},
              goals=[goal("HaveConcurrentFeatures", "Hold a happy hour during an express delivery",
                          BuildingTypes="Cafe;TruckStation", FeatureIndices="0;0"),
                     goal("HaveEachTypeBuildingsCount", "Run a camping, a hostel and a guest house",
                          BuildingTypes="Camping2;Hostel1;GuestHouse1", Value=1, MustOwn=True),
                     goal("Income", Value=4500)],
              events=[letters(20000, 20000, types="Hostel1;GuestHouse1")],
              score=6000, expert=9600, time=360,
              plan="The camping upgraded, the cafe and the truck station restored, both features at once.",
              script=[(1000, "build Place2 Cafe"), (1000, "build Place7 TruckStation"), (1000, "upgrade Place4"),
                      (15000, "restore Place2"),
                      (15000, "restore Place7"), (30000, "feature Place2 0"), (30000, "feature Place7 0")]))

    # Location 13: storms: rain, breakdowns and letters on every hotel.
    add(level(13, unlocks="level14",
              info="Stormy days: mend what breaks and keep the money coming.",
              about="regular breakdowns of two hotels, rain, letters.",
              places=[place("Place1", 0, 0), place("Place2", 2, 0), place("Place3", 4, 0),
                      place("Place4", 0, 2, "Hostel1"), place("Place5", 2, 2, "Hostel1"),
                      place("Place6", 4, 2, "GuestHouse1")],
              build=ALL,
              config={"money": 50000},
              goals=[goal("TypedHistoryActionsCount", "Mend three hotels", Action=4,
                          BuildingTypes="Hostel1;GuestHouse1", Value=3),
                     goal("GuestsCount", Value=60),
                     goal("Money", "Earn $80,000", Value=80000)],
              events=[regular("BrokenBuilding", 15000, 40000, last=60000, places="Place4"),
                      once("BrokenBuilding", 35000, places="Place6"),
                      rain(8000, 20000), letters(10000, 10000, types="Hostel1;GuestHouse1")],
              score=6500, expert=10400, time=360,
              plan="Two guest houses built, three breakdowns mended.",
              script=[(1000, "build Place1 GuestHouse1"), (1000, "build Place2 GuestHouse1"),
                      (16000, "repair Place4"), (36000, "repair Place6"), (56500, "repair Place4")]))

    # Location 14: old campings cleared for guest houses.
    add(level(14, unlocks="minigame_hidden",
              tutorial=['Old campings can be demolished: click one and destroy it to free its place for a guest house.'],
              info="Clear two old campings and build guest houses in their place.",
              about="campings to demolish, guest houses to build, a hostel for sale.",
              places=[place("Place1", 0, 0, "Camping1"), place("Place2", 2, 0, "Camping1"), place("Place3", 4, 0),
                      place("Place4", 0, 2, "GuestHouse1"), other("Place5", 2, 2, "Hostel1"),
                      place("Place6", 4, 2, "Hostel1")],
              build=ALL,
              config={"money": 60000},
              goals=[goal("TypedHistoryActionsCount", "Clear two campings", Action=1, BuildingTypes="Camping1",
                          Value=2),
                     goal("HaveTypedBuildingsCount", "Run four guest houses", BuildingTypes="GuestHouse1", Value=4,
                          MustOwn=True),
                     goal("Income", Value=9000)],
              events=[once("SellBuilding", 10000, places="Place5"), letters(20000, 20000, types="GuestHouse1")],
              score=7000, expert=11200, time=360,
              plan="Both campings demolished, three guest houses built, the hostel bought.",
              script=[(1000, "destroy Place1"), (1000, "destroy Place2"), (1000, "build Place3 GuestHouse1"),
                      (11000, "buy Place5"), (16000, "build Place1 GuestHouse1"), (16000, "build Place2 GuestHouse1")]))

    # Location 16: statues of other owners for sale, dirty, to buy and clean.
    add(level(15, unlocks="level16",
              info="Buy the town's two dirty statues, clean them and plant a garden.",
              about="two dirty statues of other owners for sale, a garden, dirt, letters.",
              places=[place("Place1", 0, 0), other("Place2", 1, 0, "Statue"), place("Place3", 2, 0),
                      other("Place4", 3, 0, "Statue"), place("Place5", 4, 0),
                      place("Place6", 0, 1, "Hostel1"), place("Place7", 2, 1, "GuestHouse1"),
                      place("Place8", 4, 1, "Hostel1"), place("Place9", 2, 2)],
              build=ALL,
              config={"money": 60000, "dirtyDecorations": True},
              goals=[goal("TypedHistoryActionsCount", "Buy two statues", Action=2, BuildingTypes="Statue", Value=2),
                     goal("TypedHistoryActionsCount", "Clean three statues", Action=8, BuildingTypes="Statue",
                          Value=3),
                     goal("HaveTypedBuildingsCount", "Plant a garden", BuildingTypes="Garden", Value=1,
                          MustOwn=True),
                     goal("Income", Value=4800)],
              events=[once("SellBuilding", 5000, places="Place2"), once("SellBuilding", 8000, places="Place4"),
                      once("DirtyBuilding", 40000, places="Place2"), letters(20000, 20000, types="Hostel1")],
              score=7500, expert=12000, time=360,
              plan="Both statues bought and cleaned, one cleaned again, a garden planted.",
              script=[(1000, "build Place9 Garden"), (6000, "buy Place2"), (9000, "buy Place4"),
                      (10000, "clean Place2"), (10000, "clean Place4"), (41000, "clean Place2")]))

    # Location 17: a resort of every hotel: upgrade the campings.
    add(level(16, unlocks="level17",
              info="Upgrade the campings and run every kind of hotel.",
              about="campings to upgrade, every hotel kind, breakdowns, rain.",
              places=[place("Place1", 0, 0, "Camping1"), place("Place2", 1, 0, "Camping1"), place("Place3", 2, 0),
                      place("Place4", 3, 0), place("Place5", 0, 2, "Hostel1"), place("Place6", 2, 2),
                      place("Place7", 4, 2, "GuestHouse1")],
              build=ALL,
              config={"money": 55000},
              goals=[goal("TypedHistoryActionsCount", "Upgrade two campings", Action=0, BuildingTypes="Camping2",
                          Value=2),
                     goal("HaveEachTypeBuildingsCount", "Run two of every hotel",
                          BuildingTypes="Camping2;Hostel1;GuestHouse1", Value=2, MustOwn=True),
                     goal("GuestsCount", Value=80),
                     goal("Income", Value=7000)],
              events=[once("BrokenBuilding", 20000, places="Place5"), rain(10000, 30000),
                      letters(15000, 20000, types="Hostel1;GuestHouse1")],
              score=8000, expert=12800, time=360,
              plan="Both campings upgraded, a hostel and a guest house built, the hostel mended.",
              script=[(1000, "upgrade Place1"), (1000, "upgrade Place2"), (1000, "build Place3 Hostel1"),
                      (16000, "build Place4 GuestHouse1"), (20500, "repair Place5")]))

    # Location 18: a second aqua park town with a cafe; buyers.
    add(level(17, unlocks="level18",
              info="Sell the old hostels and open an aqua park with a cafe.",
              about="an aqua park and a cafe, two hostels sold, letters.",
              places=[place("Place1", 0, 0, "Hostel1"), place("Place2", 1, 0), place("Place3", 2, 0),
                      place("Place4", 3, 0, "Hostel1"), place("Place5", 1, 2, "GuestHouse1"),
                      place("Place6", 2, 2, "GuestHouse1"), place("Place7", 3, 2, "Camping2")],
              build=ALL,
              config={"money": 80000, "buyTime": "8000;8000", "buyWait": "20000;20000"},
              goals=[goal("TypedHistoryActionsCount", "Sell two hostels", Action=3, BuildingTypes="Hostel1", Value=2),
                     goal("HaveEachTypeBuildingsCount", "Run an aqua park and a cafe",
                          BuildingTypes="AquaPark;Cafe", Value=1, MustOwn=True),
                     goal("Money", "Earn $120,000", Value=120000)],
              events=[letters(15000, 15000, types="GuestHouse1")],
              score=8500, expert=13600, time=360,
              plan="The aqua park and the cafe built and restored, both hostels sold.",
              script=[(1000, "build Place2 AquaPark"), (1000, "build Place3 Cafe"), (18000, "restore Place2"),
                      (18000, "restore Place3"), (35000, "forsale Place1"), (35000, "forsale Place4"),
                      (44000, "sell Place1"), (44000, "sell Place4")]))

    # Location 19: the supply town: truck station, agency, materials, workers.
    add(level(18, unlocks="level19",
              info="Run the town's supply: trucks, an agency and more hands.",
              about="a truck station and an agency, materials and workers to order, a hostel for sale.",
              places=[place("Place1", 0, 0), place("Place2", 2, 0), place("Place3", 4, 0),
                      place("Place4", 0, 2, "GuestHouse1"), other("Place5", 2, 2, "Hostel1"),
                      place("Place6", 4, 2, "GuestHouse1")],
              build=ALL,
              config={"money": 120000, "materials": 40},
              goals=[goal("Workers", Value=5),
                     goal("HaveEachTypeBuildingsCount", "Run a truck station and an agency",
                          BuildingTypes="TruckStation;REAgency", Value=1, MustOwn=True),
                     goal("TypedHistoryActionsCount", "Buy a hostel", Action=2, BuildingTypes="Hostel1", Value=1),
                     goal("Income", Value=4500)],
              events=[once("SellBuilding", 20000, places="Place5"), letters(15000, 15000, types="GuestHouse1")],
              score=9000, expert=14400, time=360,
              plan="Materials and two workers ordered, the truck station and the agency restored, the hostel bought.",
              script=[(1000, "materials 0"), (1000, "build Place1 TruckStation"), (1000, "build Place3 REAgency"),
                      (15000, "restore Place1"), (15000, "restore Place3"), (21000, "buy Place5"),
                      (30000, "workers 1")]))

    # Location 20: every feature: the happy hour, the wave show and an express.
    add(level(19, unlocks="level20",
              info="A festival: happy hour, wave show and express trucks together.",
              about="a cafe, an aqua park and a truck station whose features run together, rain.",
              places=[place("Place1", 0, 0), place("Place2", 2, 0), place("Place3", 4, 0),
                      place("Place4", 0, 2, "GuestHouse1"), place("Place5", 2, 2, "Hostel1"),
                      place("Place6", 4, 2, "GuestHouse1"), place("Place7", 2, 3, "Camping2"),
                      place("Place8", 4, 3)],
              build=ALL,
              config={"money": 125000, "materials": 120},
              goals=[goal("HaveConcurrentFeatures", "Run the three shows at once",
                          BuildingTypes="Cafe;AquaPark;TruckStation", FeatureIndices="0;0;0"),
                     goal("GuestsCount", Value=75),
                     goal("Income", Value=9000)],
              events=[rain(10000, 25000), letters(15000, 15000, types="GuestHouse1")],
              score=9500, expert=15200, time=360,
              plan="A guest house, the three buildings restored, their features started together.",
              script=[(1000, "build Place1 Cafe"), (1000, "build Place2 AquaPark"), (1000, "build Place3 TruckStation"),
                      (18000, "restore Place1"), (18000, "restore Place2"), (18000, "restore Place3"),
                      (33000, "build Place8 GuestHouse1"),
                      (34000, "feature Place1 0"), (34000, "feature Place2 0"), (34000, "feature Place3 0")]))

    # Location 21: the big resort before the last: many places, every request.
    add(level(20, unlocks="level35",
              info="The big resort: guests by the hundred.",
              about="a large resort, breakdowns, dirt, a sale, buyers, letters, rain.",
              places=[place("Place1", 0, 0), place("Place2", 1, 0, "Statue"), place("Place3", 2, 0),
                      place("Place4", 3, 0), place("Place5", 4, 0, "GuestHouse1"),
                      place("Place6", 0, 1, "Hostel1"), place("Place7", 2, 1, "GuestHouse1"),
                      other("Place8", 4, 1, "Camping2"), place("Place9", 0, 2, "Camping1"),
                      place("Place10", 2, 2, "Hostel1"), place("Place11", 4, 2)],
              build=ALL,
              config={"money": 90000, "buyTime": "8000;8000", "buyWait": "20000;20000"},
              goals=[goal("GuestsCount", Value=120),
                     goal("TypedHistoryActionsCount", "Sell the old camping", Action=3, BuildingTypes="Camping1",
                          Value=1),
                     goal("TypedHistoryActionsCount", "Buy the camping for sale", Action=2,
                          BuildingTypes="Camping2", Value=1),
                     goal("Income", Value=12000)],
              events=[once("SellBuilding", 10000, places="Place8"), once("BrokenBuilding", 20000, places="Place6"),
                      once("DirtyBuilding", 22000, places="Place2"), rain(15000, 30000),
                      letters(15000, 15000, types="GuestHouse1")],
              score=10000, expert=16000, time=420,
              plan="Guest houses built, the old camping sold, the camping for sale bought, mended and cleaned.",
              script=[(1000, "build Place1 GuestHouse1"), (1000, "build Place3 GuestHouse1"),
                      (1000, "forsale Place9"), (11000, "buy Place8"), (12000, "sell Place9"),
                      (16000, "build Place4 GuestHouse1"), (20500, "repair Place6"), (22500, "clean Place2")]))

    # Location 22: the final level (its level number 35 closes the campaign).
    add(level(35, unlocks="minigame_hidden2",
              tutorial=['The last resort of the journey: everything you have learnt, all at once.'],
              info="The last resort: everything you have learnt at once.",
              about="the final level: every building kind, features together, every request.",
              places=[place("Place1", 0, 0), place("Place2", 1, 0), place("Place3", 2, 0), place("Place4", 3, 0),
                      place("Place5", 4, 0), place("Place6", 0, 1, "GuestHouse1"), other("Place7", 2, 1, "Statue"),
                      place("Place8", 4, 1, "Hostel1"), place("Place9", 0, 2, "Camping2"),
                      place("Place10", 2, 2, "GuestHouse1"), place("Place11", 4, 2, "Hostel1"),
                      place("Place12", 2, 3)],
              build=ALL,
              config={"money": 130000, "materials": 150, "dirtyDecorations": True},
              goals=[goal("HaveConcurrentFeatures", "Hold a happy hour during a wave show",
                          BuildingTypes="Cafe;AquaPark", FeatureIndices="0;0"),
                     goal("HaveTypedBuildingsCount", "Run a statue, a garden and an agency",
                          BuildingTypes="Statue;Garden;REAgency", Value=3, MustOwn=True),
                     goal("GuestsCount", Value=90),
                     goal("Income", Value=10000)],
              events=[once("SellBuilding", 8000, places="Place7"), once("BrokenBuilding", 40000, places="Place8"),
                      regular("Letter", 15000, 15000, types="GuestHouse1", MoneyRange="10,10",
                              WaitTimeRange="12000,12000"), rain(20000, 30000)],
              score=12000, expert=19200, time=420,
              plan="The dirty statue bought and cleaned, a garden, an agency, a guest house, a cafe and an aqua park, both shows.",
              script=[(1000, "build Place1 Cafe"), (1000, "build Place3 AquaPark"), (1000, "build Place5 Garden"),
                      (9000, "buy Place7"), (16000, "build Place12 REAgency"), (18000, "restore Place1"),
                      (18000, "restore Place3"), (30000, "clean Place7"), (31000, "restore Place12"),
                      (32000, "build Place2 GuestHouse1"), (41000, "repair Place8"), (46000, "feature Place1 0"),
                      (46000, "feature Place3 0")]))
    return result
