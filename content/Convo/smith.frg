// The smith: plain words or fine ones by wit, warm or curt by mood.
#fragment Sorvenmar, Smith, smith {
    #key "*sword*", "*weapon*", "*blade*" {
        #sophistication low {
            "Swords. Sharp ones. Thou buy?"
        }
        #sophistication medium {
            "A good blade wants good steel, and mine is the best in town."
        }
        #sophistication high {
            "Steel folded thrice and quenched in the river: the edge holds a season of fighting."
        }
    }
    #key "*armour*", "*armor*", "*tunic*" {
        "I mend armour as well as I make it."
    }
    #key "*trade*", "*buy*", "*sell*" {
        #attitude FRIENDLY, DEVOTED {
            "Gladly, _toname_! See what the forge has made."
        }
        #attitude HOSTILE, WARY {
            "Show me thy coin first."
        }
        #attitude NEUTRAL {
            "Let us trade, then."
        }
    }
}
