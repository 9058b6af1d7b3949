"""The demo campaign's recipe, read by tools/make-campaign.

One entry per business level of the map, in the map's order (locations 0 to
22 without the mini-games at 7 and 15). Each level names its places, what the
build menu may offer there (the shop's upgrades decide which of them are
open: see assets/README.md, "The campaign"), its money and stock, at most
four goals (the play screen shows four goal lines), its random events, a
newcomer's script ("script", commands at least 10 s apart) and, where given,
the good play ("good", the fastest win found by tools/campaign-search,
kept in campaign_plays.py) and, where the good play assumes an optional
upgrade of the shop bought ("shop"), that play without it ("unshopped").
Events fire at fixed times (ranges whose ends are equal), so that a script
can answer them. A request that
feeds a goal recurs on the building types the goal counts, wherever they
stand; from level 11 on its period divides 30 s (every()), so that a play
started 30 s or 90 s late meets the same requests.
"""

try:
    import campaign_plays
except ImportError:  # before the first search
    class campaign_plays:
        GOOD = {}

# Columns and rows of the building places on the first level's meadow. The
# play screen's bar and tab panel cover the top 214 units and its goals and
# stock lines start at y 676; a place draws from 34 above its top (a money
# letter) to 64 below it, so the rows keep within those: two above the main
# road (y 412 to 460, driven at y 430), two below it.
COLUMNS = [40, 240, 445, 640, 840]
ROWS = [250, 340, 508, 598]

# Every type the build lists name, in menu order (the shop's upgrades decide
# which of them a player may build).
HOTELS = ["Camping1", "Camping2", "Hostel1", "GuestHouse1", "BusinessHotel1", "HotelN51", "HotelN61"]
JOYS = ["Cafe", "CityMall", "AquaPark", "Statue", "Garden", "Memorial"]
FACTORIES = ["TruckStation", "REAgency", "PRAgency"]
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


def every(kind, period=30000, first=None, types="", places="", **more):
    """A regular request that fires every period ms from first on (period
    itself unless given): the request fires half a second after its drawn
    wait, so that is taken off both."""
    return regular(kind, (first or period) - 500, period - 500, places=places, types=types, **more)


def letters(first, period, money, types="Camping1;Camping2", places=""):
    """Money letters: each brings the building's daily income times the
    money range, in whole hundreds, plus 100. The range is about the level's
    daily income over the building's where the letters land: a letter is
    worth about a day of the level, no more."""
    return regular("Letter", first, period, places=places, types=types, MoneyRange=money,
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
                       "MoneyRange": "1,1", "WaitTimeRange": "12000,12000"},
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
              events=[regular("SellBuilding", 15000, 14500, types="Camping1"), letters(25000, 20000, money="4,4"),
                      rain(20000, 50000)],
              score=1500, expert=2400, time=110,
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
                      letters(30000, 20000, money="4,4")],
              score=2000, expert=3200, time=110,
              plan="Two hostels and two campings as the money comes, the old camping mended whenever it breaks.",
              script=[(11000, "build Place1 Hostel1"), (46200, "build Place2 Hostel1"), (61200, "repair Place4"), (72200, "build Place3 Camping1"), (83200, "build Place5 Camping1"), (98200, "repair Place4")],
              goodPlan="Two hostels and two campings as soon as the money comes, the old camping mended at once.",
              good=[(2000, "build Place1 Hostel1"), (21550, "repair Place4"), (22550, "build Place3 Camping1"), (41200, "build Place2 Hostel1"), (56250, "build Place5 Camping1"), (57250, "repair Place4"), (81550, "repair Place4"), (96550, "repair Place4")]))

    # Location 4: the cafe, an attraction that serves the hotels round it and
    # holds a happy hour; an attraction that can be demolished again.
    add(level(5, unlocks="level6",
              tutorial=['A cafe earns from every guest of the hotels round it. Click it to start its happy hour, which raises its income for a while. A cafe in the wrong place can be demolished.'],
              info="A cafe serves the guests of the hotels round it.",
              about="a cafe to build and run, a hostel, one breakdown.",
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
              events=[once("BrokenBuilding", 30000, places="Place5"), letters(25000, 20000, money="7,7")],
              score=2500, expert=4000, time=115,
              plan="A cafe and its happy hour, a hostel and campings, the breakdown mended.",
              script=[(11000, "build Place2 Cafe"), (26150, "build Place6 Hostel1"), (41150, "repair Place5"), (81050, "feature Place2 0"), (92050, "build Place1 Camping1"), (103050, "build Place3 Camping1")],
              goodPlan="A cafe and its happy hour, a hostel and campings as soon as the money comes.",
              good=[(2000, "build Place1 Camping1"), (3000, "build Place3 Camping1"), (16100, "build Place6 Hostel1"), (31050, "repair Place5"), (36150, "build Place2 Cafe"), (63050, "feature Place2 0")]))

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
              goals=[goal("TypedHistoryActionsCount", "Clean statues twice", Action=8, BuildingTypes="Statue",
                          Value=2),
                     goal("HaveTypedBuildingsCount", "Run four hotels beside a clean statue",
                          BuildingTypes="Camping1;Camping2;Hostel1", MinIncomeBonus=10, Value=4, MustOwn=True),
                     goal("Money", "Have $60,000", Value=60000)],
              events=[regular("DirtyBuilding", 15000, 14500, types="Statue")],
              score=3000, expert=4800, time=110,
              plan="Campings first, then the statue, cleaned when noticed dirty.",
              script=[(11000, "build Place1 Camping1"), (22000, "build Place3 Camping1"), (40000, "build Place2 Statue"), (70550, "clean Place2"), (110550, "clean Place2")],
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
                     goal("Money", "Have $65,000", Value=65000)],
              events=[rain(15000, 40000), letters(20000, 20000, types="Hostel1", money="3,3")],
              score=3500, expert=5600, time=108,
              plan="A camping sold to its buyer, a garden and hostels.",
              script=[(11000, "build Place2 Garden"), (22000, "forsale Place4"), (37050, "sell Place4"), (48050, "build Place1 Hostel1"), (59050, "build Place3 Hostel1"), (70050, "upgrade Place6")],
              goodPlan="A camping sold to its buyer, a garden and hostels as soon as the money comes.",
              good=[(2000, "forsale Place4"), (3000, "build Place1 Hostel1"), (13050, "sell Place4"), (14050, "build Place3 Hostel1"), (21100, "build Place2 Garden"), (31150, "upgrade Place6")]))

    # Location 8: the truck station opens the supply businesses; materials.
    add(level(8, unlocks="level9",
              tutorial=['The truck station opens the supply businesses and makes materials cheaper. Click it to start its express delivery, which brings the next materials order twice as fast.'],
              info="A truck station brings building materials cheaper and, on an express, sooner.",
              about="a truck station to build and run, little stock.",
              places=[place("Place1", 0, 0), place("Place2", 1, 0), place("Place3", 3, 0),
                      place("Place4", 0, 2, "Hostel1"), place("Place5", 1, 2, "Hostel1"), place("Place6", 3, 2)],
              build=["Camping1", "Camping2", "Hostel1", "Cafe", "Statue", "Garden", "TruckStation"],
              config={"money": 20000, "materials": 30, "day": 5},
              goals=[goal("TypedHistoryActionsCount", "Run an express delivery", Action=5,
                          BuildingTypes="TruckStation", Value=1),
                     goal("HaveTypedBuildingsCount", "Run five hostels", BuildingTypes="Hostel1", Value=5,
                          MustOwn=True),
                     goal("Money", "Have $60,000", Value=60000)],
              events=[letters(20000, 20000, types="Hostel1", money="4,4")],
              score=4000, expert=6400, time=110,
              plan="A truck station, materials ordered on an express delivery, three hostels.",
              script=[(11000, "build Place6 TruckStation"), (22000, "build Place1 Hostel1"), (48000, "materials 0"), (63000, "feature Place6 0"), (74000, "build Place2 Hostel1"), (85000, "build Place3 Hostel1")],
              goodPlan="A truck station, materials ordered on an express delivery, three hostels as soon as the money comes.",
              good=[(2000, "build Place6 TruckStation"), (3000, "build Place1 Hostel1"), (31250, "feature Place6 0"), (32250, "materials 0"), (36150, "build Place2 Hostel1"), (46200, "build Place3 Hostel1")]))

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
                     goal("Money", "Have $110,000", Value=110000)],
              events=[once("BrokenBuilding", 11000, places="Place5"), letters(15000, 15000, types="Hostel1", money="7,7")],
              score=4500, expert=7200, time=120,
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
              events=[rain(10000, 40000), letters(20000, 20000, types="Hostel1", money="5,5")],
              score=5000, expert=8000, time=185,
              plan="The agency, two campings sold, guest houses.",
              script=[(11000, "build Place2 REAgency"), (22000, "build Place1 GuestHouse1"), (48000, "forsale Place4"), (63000, "sell Place4"), (74000, "forsale Place5"), (89000, "sell Place5"), (100000, "build Place3 GuestHouse1")],
              goodPlan="The agency, two campings sold, guest houses as soon as the money comes.",
              good=[(2000, "build Place1 GuestHouse1"), (16100, "build Place3 GuestHouse1"), (26150, "build Place2 REAgency"), (40500, "forsale Place4"), (41500, "forsale Place5"), (49550, "sell Place4"), (50550, "sell Place5")]))

    # Location 11: the aqua park, the biggest attraction, and its wave show.
    # Little money: the hotels' income pays for the park, then for guest
    # houses; the old camping breaks down every half minute.
    add(level(11, unlocks="level12",
              tutorial=['The aqua park draws crowds. Once it is built, click it and put on its wave show.'],
              info="An aqua park draws crowds: save up for it, build it and put on its wave show.",
              about="an aqua park to save up for, build and run, guest houses, breakdowns of the camping.",
              places=[place("Place1", 1, 0), place("Place2", 2, 0), place("Place3", 3, 0),
                      place("Place4", 1, 2, "Hostel1"), place("Place5", 2, 2, "Hostel1"),
                      place("Place6", 3, 2, "Camping1"), place("Place7", 2, 3)],
              build=ALL,
              config={"money": 16000, "day": 10},
              goals=[goal("TypedHistoryActionsCount", "Put on a wave show", Action=5, BuildingTypes="AquaPark",
                          Value=1),
                     goal("TypedHistoryActionsCount", "Mend a camping twice", Action=4,
                          BuildingTypes="Camping1;Camping2", Value=2),
                     goal("GuestsCount", Value=80),
                     goal("Income", Value=10000)],
              events=[every("BrokenBuilding", types="Camping1;Camping2")],
              score=5500, expert=8800, time=150,
              goodPlan="A guest house, the aqua park saved up for, two more guest houses, the wave show, the camping mended whenever it breaks.",
              good=[(1000, "build Place7 GuestHouse1"), (30010, "repair Place6"), (60010, "repair Place6"),
                    (70020, "build Place2 AquaPark"), (90010, "repair Place6"), (120010, "repair Place6"),
                    (130020, "build Place1 GuestHouse1"),
                    (130020, "build Place3 GuestHouse1"), (143790, "feature Place2 0"), (150010, "repair Place6")],
              plan="The aqua park first, then the guest houses one by one, the camping mended whenever it breaks.",
              script=[(50020, "build Place2 AquaPark"), (60020, "repair Place6"), (170020, "repair Place6"), (180020, "build Place7 GuestHouse1"), (210010, "repair Place6"),
                   (220010, "build Place1 GuestHouse1"), (240010, "repair Place6"),
                   (250010, "build Place3 GuestHouse1"), (270010, "repair Place6"), (280010, "feature Place2 0")]))

    # Location 12: two features at once.
    add(level(12, unlocks="level13",
              tutorial=['Some goals ask for two shows at once: start the happy hour while an express delivery runs.'],
              info="Hold a happy hour while the trucks run an express, and upgrade the camping.",
              about="a cafe and a truck station to save up for, whose features must run together; the hostel breaks down.",
              places=[place("Place1", 0, 0), place("Place2", 1, 0), place("Place3", 3, 0),
                      place("Place4", 0, 2, "Camping1"), place("Place5", 1, 2, "Hostel1"),
                      place("Place6", 3, 2, "GuestHouse1"), place("Place7", 4, 2)],
              build=ALL,
              config={"money": 12000, "materials": 150, "day": 10},
              goals=[goal("HaveConcurrentFeatures", "Run a happy hour and an express delivery at once",
                          BuildingTypes="Cafe;TruckStation", FeatureIndices="0;0"),
                     goal("HaveEachTypeBuildingsCount", "Run an upgraded camping, a hostel and a guest house",
                          BuildingTypes="Camping2;Hostel1;GuestHouse1", Value=1, MustOwn=True),
                     goal("TypedHistoryActionsCount", "Mend the hostel twice", Action=4, BuildingTypes="Hostel1",
                          Value=2),
                     goal("Income", Value=9000)],
              events=[every("BrokenBuilding", types="Hostel1"), letters(20000, 20000, types="GuestHouse1", money="3,3")],
              score=6000, expert=9600, time=100,
              goodPlan="The cafe and the truck station saved up for, the camping upgraded, two guest houses, both features at once, the hostel mended.",
              good=[(1000, "build Place2 Cafe"), (30010, "repair Place5"), (40020, "build Place7 TruckStation"), (51970, "upgrade Place4"),
                    (60010, "repair Place5"), (80020, "build Place1 GuestHouse1"), (90010, "repair Place5"),
                    (100020, "build Place3 GuestHouse1"), (100020, "feature Place2 0"),
                    (100020, "feature Place7 0")],
              plan="The same at a newcomer's pace, the hostel mended between the builds.",
              script=[(1000, "build Place2 Cafe"), (30010, "repair Place5"), (50010, "build Place7 TruckStation"), (60010, "repair Place5"), (80010, "upgrade Place4"), (90010, "repair Place5"), (100010, "build Place1 GuestHouse1"),
                   (120010, "repair Place5"), (130010, "build Place3 GuestHouse1"), (150010, "repair Place5"),
                   (160010, "feature Place2 0"), (170010, "feature Place7 0")]))

    # Location 13: storms: rain, a hostel that breaks down every half minute.
    add(level(13, unlocks="level14",
              info="Stormy days: mend the hostel whenever it breaks, excavate the pyramid and save up.",
              about="a hostel that breaks down every half minute, rain, letters, an old pyramid to excavate whose bonus goes to the three upper places.",
              places=[place("Place1", 0, 0), place("Place2", 2, 0), place("Place3", 4, 0),
                      place("Place4", 0, 2, "Hostel1"), place("Place5", 2, 2, "Camping1"),
                      place("Place6", 4, 2, "GuestHouse1"), place("Place7", 2, 3, "Pyramid")],
              build=ALL,
              config={"money": 15000, "day": 10, "pyramidPlaces": "Place1;Place2;Place3"},
              goals=[goal("TypedHistoryActionsCount", "Mend the hostel twice", Action=4,
                          BuildingTypes="Hostel1", Value=2),
                     goal("HaveTypedBuildingsCount", "Run three guest houses the excavated pyramid raises",
                          BuildingTypes="GuestHouse1", PlaceNames="Place1;Place2;Place3", MinIncomeBonus=30, Value=3,
                          MustOwn=True),
                     goal("Money", "Have $100,000", Value=100000)],
              events=[every("BrokenBuilding", types="Hostel1"), rain(8000, 20000),
                      letters(10000, 10000, types="GuestHouse1", money="3,3")],
              shop=["BusinessHotel"],
              score=6500, expert=10400, time=110,
              goodPlan="Three guest houses as the money comes, the pyramid excavated for their bonus, the hostel mended every time it breaks.",
              good=[(1000, "build Place1 GuestHouse1"), (30010, "repair Place4"),
                    (30010, "build Place2 GuestHouse1"), (40010, "restore Place7"), (60010, "repair Place4"),
                    (60010, "build Place3 GuestHouse1"), (90010, "repair Place4"),
                    (120010, "repair Place4"), (150010, "repair Place4")],
              plan="Three guest houses one by one, the pyramid excavated between them, the hostel mended every time it breaks.",
              script=[(11000, "build Place1 GuestHouse1"), (31010, "repair Place4"), (45000, "build Place2 GuestHouse1"), (61010, "repair Place4"), (75000, "restore Place7"), (91010, "repair Place4"), (105000, "build Place3 GuestHouse1"), (121010, "repair Place4"), (151010, "repair Place4"), (181010, "repair Place4")]))

    # Location 14: old campings cleared for guest houses.
    add(level(14, unlocks="minigame_hidden",
              tutorial=['Old campings can be demolished: click one and destroy it to free its place for a guest house.'],
              info="Clear two old campings and build guest houses in their place.",
              about="campings to demolish, guest houses to build, another owner's hostel offered again and again.",
              places=[place("Place1", 0, 0, "Camping1"), place("Place2", 2, 0, "Camping1"), place("Place3", 4, 0),
                      place("Place4", 0, 2, "GuestHouse1"), other("Place5", 2, 2, "Hostel1"),
                      place("Place6", 4, 2, "Hostel1"), place("Place7", 2, 3)],
              build=ALL,
              config={"money": 12000, "day": 10},
              goals=[goal("TypedHistoryActionsCount", "Clear two campings", Action=1, BuildingTypes="Camping1",
                          Value=2),
                     goal("HaveTypedBuildingsCount", "Run five guest houses", BuildingTypes="GuestHouse1", Value=5,
                          MustOwn=True),
                     goal("Income", Value=11000),
                     goal("Money", "Have $75,000", Value=75000)],
              events=[every("SellBuilding", types="Hostel1"), letters(20000, 20000, types="GuestHouse1", money="3,3")],
              score=7000, expert=11200, time=125,
              shop=["CityMall"],
              goodPlan="A guest house, each camping cleared and rebuilt as a guest house, the hostel for sale bought, a fifth guest house, then savings.",
              good=[(10020, "build Place3 GuestHouse1"), (10020, "destroy Place1"),
                    (40020, "build Place1 GuestHouse1"), (40020, "destroy Place2"), (50020, "buy Place5"),
                    (70020, "build Place2 GuestHouse1"), (90010, "build Place7 GuestHouse1")],
              plan="Both campings cleared first, then the guest houses, the hostel for sale bought last.",
              script=[(1000, "destroy Place1"), (11000, "destroy Place2"), (21000, "build Place1 GuestHouse1"),
                   (50020, "build Place2 GuestHouse1"), (70020, "build Place3 GuestHouse1"),
                   (90010, "build Place7 GuestHouse1"), (100010, "buy Place5")]))

    # Location 16: statues of other owners for sale, dirty, to buy and clean.
    add(level(15, unlocks="level16",
              info="Buy the town's two dirty statues, clean them and plant a garden.",
              about="two dirty statues of other owners, both offered every 10 s until bought, a garden.",
              places=[place("Place1", 0, 0), other("Place2", 1, 0, "Statue"), place("Place3", 2, 0),
                      other("Place4", 3, 0, "Statue"), place("Place5", 4, 0),
                      place("Place6", 0, 1, "Hostel1"), place("Place7", 2, 1, "GuestHouse1"),
                      place("Place8", 4, 1, "Hostel1"), place("Place9", 2, 2)],
              build=ALL,
              config={"money": 8000, "dirtyDecorations": True, "day": 10, "sellTime": "120000;120000"},
              goals=[goal("TypedHistoryActionsCount", "Buy two statues", Action=2, BuildingTypes="Statue", Value=2),
                     goal("HaveTypedBuildingsCount", "Run two clean statues", BuildingTypes="Statue", Value=2,
                          MustOwn=True),
                     goal("HaveTypedBuildingsCount", "Plant a garden", BuildingTypes="Garden", Value=1,
                          MustOwn=True),
                     goal("Income", Value=10000)],
              events=[every("SellBuilding", 10000, types="Statue"), every("SellBuilding", 10000, types="Statue"), letters(20000, 20000, types="Hostel1", money="5,5")],
              order=["build Place9 Garden", "buy Place2", "buy Place4", "clean Place2", "clean Place4",
                     "build Place5 GuestHouse1", "build Place1 GuestHouse1", "build Place3 GuestHouse1"],
              score=7500, expert=12000, time=92,
              goodPlan="A garden, both statues bought and cleaned, three guest houses, both statues cleaned again.",
              good=[(1000, "build Place9 Garden"), (10010, "buy Place2"), (20010, "buy Place4"),
                    (20010, "clean Place2"), (20010, "clean Place4"), (50010, "build Place5 GuestHouse1"),
                    (70010, "build Place1 GuestHouse1"), (90010, "build Place3 GuestHouse1"),
                    (90010, "clean Place2"), (90010, "clean Place4")],
              plan="Both statues bought and cleaned one after the other, then the garden and the guest houses.",
              script=[(20010, "buy Place2"), (30010, "buy Place4"), (40010, "clean Place2"), (50010, "clean Place4"), (60010, "build Place9 Garden"), (70010, "build Place5 GuestHouse1"), (80010, "build Place1 GuestHouse1"), (100010, "build Place3 GuestHouse1")]))

    # Location 17: a resort of every hotel: upgrade the campings.
    add(level(16, unlocks="level17",
              info="Upgrade the campings and run two of every kind of hotel.",
              about="campings to upgrade, every hotel kind, a breakdown, rain.",
              places=[place("Place1", 0, 0, "Camping1"), place("Place2", 1, 0, "Camping1"), place("Place3", 2, 0),
                      place("Place4", 3, 0), place("Place5", 0, 2, "Hostel1"), place("Place6", 2, 2),
                      place("Place7", 4, 2, "GuestHouse1")],
              build=ALL,
              config={"money": 10000, "day": 10},
              goals=[goal("TypedHistoryActionsCount", "Upgrade two campings", Action=0, BuildingTypes="Camping2",
                          Value=2),
                     goal("HaveEachTypeBuildingsCount", "Run 2 upgraded campings, 2 hostels and 2 guest houses",
                          BuildingTypes="Camping2;Hostel1;GuestHouse1", Value=2, MustOwn=True),
                     goal("Money", "Have $80,000", Value=80000),
                     goal("Income", Value=9500)],
              events=[once("BrokenBuilding", 40000, places="Place5"), rain(10000, 30000),
                      letters(15000, 20000, types="GuestHouse1", money="5,5")],
              score=8000, expert=12800, time=125,
              goodPlan="A hostel, both campings upgraded, two guest houses, the hostel mended, then savings.",
              good=[(1000, "build Place3 Hostel1"), (20020, "upgrade Place1"), (30020, "upgrade Place2"),
                    (40010, "repair Place5"), (50020, "build Place4 GuestHouse1"),
                    (70020, "build Place6 GuestHouse1")],
              plan="A camping upgraded, a hostel, the other camping, two guest houses, the hostel mended.",
              script=[(1000, "upgrade Place1"), (20020, "build Place3 Hostel1"), (40010, "repair Place5"),
                   (50010, "upgrade Place2"), (60010, "build Place4 GuestHouse1"),
                   (80020, "build Place6 GuestHouse1")]))

    # Location 18: a second aqua park town with a cafe; buyers.
    add(level(17, unlocks="level18",
              info="Sell the old hostels and open an aqua park with a cafe.",
              about="an aqua park and a cafe to save up for, two hostels sold to buyers, letters.",
              places=[place("Place1", 0, 0, "Hostel1"), place("Place2", 1, 0), place("Place3", 2, 0),
                      place("Place4", 3, 0, "Hostel1"), place("Place5", 1, 2, "GuestHouse1"),
                      place("Place6", 2, 2, "GuestHouse1"), place("Place7", 3, 2, "Camping2")],
              build=ALL,
              config={"money": 10000, "day": 10, "buyTime": "8000;8000", "buyWait": "20000;20000"},
              goals=[goal("TypedHistoryActionsCount", "Sell two hostels", Action=3, BuildingTypes="Hostel1", Value=2),
                     goal("HaveEachTypeBuildingsCount", "Run an aqua park and a cafe",
                          BuildingTypes="AquaPark;Cafe", Value=1, MustOwn=True),
                     goal("Money", "Have $90,000", Value=90000)],
              events=[letters(15000, 15000, types="GuestHouse1", money="5,5")],
              shop=["HotelN5"],
              score=8500, expert=13600, time=85,
              goodPlan="The cafe and the aqua park built as the money comes, then both hostels sold.",
              good=[(10020, "build Place3 Cafe"), (50020, "build Place2 AquaPark"),
                    (83020, "forsale Place1"), (93010, "sell Place1"),
                    (93010, "forsale Place4"), (108510, "sell Place4")],
              plan="Both hostels sold first, then the cafe and the aqua park.",
              script=[(1000, "forsale Place1"), (11000, "sell Place1"), (21000, "forsale Place4"),
                   (31000, "sell Place4"), (41000, "build Place3 Cafe"), (66330, "build Place2 AquaPark")]))

    # Location 19: the supply town: truck station, agency, materials, the station.
    add(level(18, unlocks="level19",
              info="Run the town's supply: trucks and an agency, and restore the old station for its hotels.",
              about="a truck station and an agency, materials to order, another owner's hostel offered again and again, a station to restore whose bonus goes to the hostels and guest houses, a goal.",
              places=[place("Place1", 0, 0), place("Place2", 2, 0), place("Place3", 4, 0),
                      place("Place4", 0, 2, "GuestHouse1"), other("Place5", 2, 2, "Hostel1"),
                      place("Place6", 4, 2, "GuestHouse1"), place("Place7", 2, 3, "Station")],
              build=ALL,
              config={"stationTypes": "Hostel1;GuestHouse1", "money": 20000, "materials": 40, "day": 10},
              goals=[goal("HaveEachTypeBuildingsCount", "Run a truck station and an agency",
                          BuildingTypes="TruckStation;REAgency", Value=1, MustOwn=True),
                     goal("TypedHistoryActionsCount", "Buy a hostel", Action=2, BuildingTypes="Hostel1", Value=1),
                     goal("HaveTypedBuildingsCount", "Run three hotels the restored station raises",
                          BuildingTypes="Hostel1;GuestHouse1", MinIncomeBonus=25, Value=3, MustOwn=True)],
              events=[every("SellBuilding", types="Hostel1"), letters(15000, 15000, types="GuestHouse1", money="3,3")],
              order=["build Place1 TruckStation", "restore Place7", "build Place2 GuestHouse1", "buy Place5",
                     "materials 0", "build Place3 REAgency"],
              score=9000, expert=14400, time=70,
              goodPlan="The truck station, the station restored, a guest house, the hostel for sale bought, materials ordered, the agency.",
              good=[(1000, "build Place1 TruckStation"), (30010, "buy Place5"),
                    (30010, "materials 0"), (50020, "build Place3 REAgency"), (90020, "restore Place7"), (150010, "workers 0"), (180010, "build Place2 GuestHouse1")],
              plan="The truck station, materials, the agency, the hostel for sale bought late, the station restored, a guest house.",
              script=[(1000, "build Place1 TruckStation"), (25950, "materials 0"), (40020, "build Place3 REAgency"), (93020, "buy Place5"), (110020, "restore Place7"), (130020, "build Place2 GuestHouse1")]))

    # Location 20: the festival: a wave show during an express, a cafe.
    add(level(19, unlocks="level20",
              info="A festival: a wave show while the express trucks run, and a cafe for the crowds.",
              about="a cafe, an aqua park and a truck station to save up for, whose features run together, rain.",
              places=[place("Place1", 0, 0), place("Place2", 2, 0), place("Place3", 4, 0),
                      place("Place4", 0, 2, "GuestHouse1"), place("Place5", 2, 2, "Hostel1"),
                      place("Place6", 4, 2, "GuestHouse1"), place("Place7", 2, 3, "Camping2"),
                      place("Place8", 4, 3)],
              build=ALL,
              config={"money": 20000, "materials": 120, "day": 10},
              goals=[goal("HaveConcurrentFeatures", "Run a wave show and an express delivery at once",
                          BuildingTypes="AquaPark;TruckStation", FeatureIndices="0;0"),
                     goal("GuestsCount", Value=80),
                     goal("Income", Value=11000),
                     goal("Money", "Have $150,000", Value=150000)],
              events=[once("BrokenBuilding", 45000, places="Place5"), rain(10000, 25000),
                      letters(15000, 15000, types="GuestHouse1", money="6,6")],
              score=9500, expert=15200, time=160,
              goodPlan="A guest house, the cafe, the aqua park and the truck station, the wave show during an express, then savings.",
              good=[(1000, "build Place8 GuestHouse1"), (20020, "build Place1 Cafe"), (45010, "repair Place5"), (50020, "build Place2 AquaPark"), (93020, "build Place3 TruckStation"), (110970, "feature Place2 0"),
                    (115930, "feature Place3 0")],
              plan="The cafe, the truck station and the aqua park first, the guest house last, the wave show and the express.",
              script=[(1000, "build Place1 Cafe"), (45010, "repair Place5"),
                   (55010, "build Place3 TruckStation"), (79970, "build Place2 AquaPark"), (108310, "build Place8 GuestHouse1"), (118310, "feature Place2 0"),
                   (128310, "feature Place3 0")]))

    # Location 21: the big resort before the last: many places, every request.
    add(level(20, unlocks="level35",
              info="The big resort: grow it, then save up a fortune.",
              about="a large resort to grow, breakdowns, dirt, a camping offered again and again, buyers, letters, rain.",
              places=[place("Place1", 0, 0), place("Place2", 1, 0, "Statue"), place("Place3", 2, 0),
                      place("Place4", 3, 0), place("Place5", 4, 0, "GuestHouse1"),
                      place("Place6", 0, 1, "Hostel1"), place("Place7", 2, 1, "GuestHouse1"),
                      other("Place8", 4, 1, "Camping2"), place("Place9", 0, 2, "Camping1"),
                      place("Place10", 2, 2, "Hostel1"), place("Place11", 4, 2)],
              build=ALL,
              config={"money": 15000, "day": 10, "sellTime": "120000;120000", "buyTime": "8000;8000",
                      "buyWait": "20000;20000"},
              goals=[goal("Money", "Have $350,000", Value=350000),
                     goal("TypedHistoryActionsCount", "Sell the old camping", Action=3, BuildingTypes="Camping1",
                          Value=1),
                     goal("TypedHistoryActionsCount", "Buy the upgraded camping for sale", Action=2,
                          BuildingTypes="Camping2", Value=1),
                     goal("Income", Value=16000)],
              events=[every("SellBuilding", types="Camping2"), once("BrokenBuilding", 40000, places="Place6"),
                      once("DirtyBuilding", 60000, places="Place2"), rain(15000, 30000),
                      letters(15000, 15000, types="GuestHouse1", money="8,8")],
              score=10000, expert=16000, time=175,
              shop=["HotelN6"],
              goodPlan="The old camping sold, guest houses, the camping for sale bought, the breakdown and the dirt answered, an aqua park, then savings.",
              good=[(1000, "forsale Place9"), (1000, "build Place1 GuestHouse1"), (10020, "sell Place9"),
                    (30010, "buy Place8"), (30010, "build Place3 GuestHouse1"), (40010, "repair Place6"),
                    (40010, "build Place4 GuestHouse1"), (60010, "clean Place2"),
                    (70020, "build Place11 AquaPark")],
              plan="Guest houses first, the camping for sale bought, the old camping sold late, an aqua park.",
              script=[(1000, "build Place1 GuestHouse1"), (40010, "repair Place6"), (50010, "buy Place8"),
                   (60010, "clean Place2"), (70010, "build Place3 GuestHouse1"),
                   (80010, "build Place4 GuestHouse1"), (90010, "forsale Place9"), (100010, "sell Place9"),
                   (110010, "build Place11 AquaPark")]))

    # Location 22: the final level (its level number 35 closes the campaign).
    add(level(35, unlocks="minigame_hidden2",
              tutorial=['The last resort of the journey: everything you have learnt, all at once.'],
              info="The last resort: everything you have learnt at once.",
              about="the final level: every building kind to save up for, features together, every request.",
              places=[place("Place1", 0, 0), place("Place2", 1, 0), place("Place3", 2, 0), place("Place4", 3, 0),
                      place("Place5", 4, 0), place("Place6", 0, 1, "GuestHouse1"), other("Place7", 2, 1, "Statue"),
                      place("Place8", 4, 1, "Hostel1"), place("Place9", 0, 2, "Camping2"),
                      place("Place10", 2, 2, "GuestHouse1"), place("Place11", 4, 2, "Hostel1"),
                      place("Place12", 2, 3)],
              build=ALL,
              config={"money": 20000, "materials": 150, "dirtyDecorations": True, "day": 10,
                      "sellTime": "120000;120000"},
              goals=[goal("HaveConcurrentFeatures", "Run a happy hour and a wave show at once",
                          BuildingTypes="Cafe;AquaPark", FeatureIndices="0;0"),
                     goal("HaveEachTypeBuildingsCount", "Run a statue, a garden and an agency",
                          BuildingTypes="Statue;Garden;REAgency", Value=1, MustOwn=True),
                     goal("Money", "Have $170,000", Value=170000),
                     goal("Income", Value=15000)],
              events=[every("SellBuilding", types="Statue"), once("BrokenBuilding", 40000, places="Place8"),
                      letters(15000, 15000, types="GuestHouse1", money="7,7"), rain(20000, 30000)],
              order=["build Place5 Garden", "buy Place7", "clean Place7", "build Place1 Cafe", "build Place3 AquaPark",
                     "build Place12 REAgency", "build Place2 GuestHouse1", "build Place4 GuestHouse1",
                     "feature Place1 0", "feature Place3 0"],
              score=12000, expert=19200, time=205,
              goodPlan="The garden, the statue for sale bought and cleaned, the cafe, the aqua park and the agency, two guest houses, the wave show and the happy hour, then savings.",
              good=[(1000, "build Place5 Garden"), (30010, "buy Place7"), (30010, "clean Place7"),
                    (30010, "build Place1 Cafe"), (40010, "repair Place8"), (50020, "build Place3 AquaPark"), (83020, "build Place12 REAgency"),
                    (98710, "build Place2 GuestHouse1"),
                    (100020, "build Place4 GuestHouse1"), (103020, "feature Place1 0"),
                    (106020, "feature Place3 0")],
              plan="The cafe first, the statue, the garden, two hostels, the agency and the aqua park, then the wave show and the happy hour.",
              script=[(1000, "build Place1 Cafe"), (40010, "repair Place8"),
                   (50010, "buy Place7"), (60010, "clean Place7"), (70010, "build Place5 Garden"),
                   (80010, "build Place2 Hostel1"), (90010, "build Place12 REAgency"),
                   (115710, "build Place4 Hostel1"),
                   (125710, "build Place3 AquaPark"), (160830, "feature Place3 0"),
                   (173830, "feature Place1 0")]))
    for entry in result:
        settle_good_play(entry)
    return result


def settle_good_play(entry):
    """The good play's plan for tools/campaign-search, and the play it found.

    "order" is the plan's commands in the player's order, without times
    (unless given: the recipe's good play less its repairs and cleanings);
    "answers" the places whose breakdowns and dirt he answers as they come
    (unless given: where the recipe's good play repairs or cleans); "shop"
    the optional upgrades the good play assumes bought. The search's play
    replaces the recipe's "good" where it found one: with the upgrades of
    "shop" as "good", without them as "unshopped"."""
    good = entry.get("good", entry.get("script", []))
    if "order" not in entry:
        entry["order"] = [c for _, c in good if c.split()[0] not in ("repair", "clean")]
    if "answers" not in entry:
        found = []
        for _, c in good:
            words = c.split()
            if words[0] in ("repair", "clean") and words[1] not in found:
                found.append(words[1])
        entry["answers"] = found
    entry.setdefault("shop", [])
    name = entry["name"]
    if name in campaign_plays.GOOD:
        entry["good"] = campaign_plays.GOOD[name]
    if entry["shop"] and name + "-" in campaign_plays.GOOD:
        entry["unshopped"] = campaign_plays.GOOD[name + "-"]
