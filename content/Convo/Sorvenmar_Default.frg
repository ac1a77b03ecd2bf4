// What anyone in Sorvenmar answers when their own fragments have nothing to say.
#fragment Sorvenmar, Default, Sorvenmar_Default {
    #key "*hello*", "*greetings*", "*hail*", "hey*" {
        "Well met, _toname_.",
        "Greetings to thee, _toname_."
    }
    #key "*bank*" {
        "The bank stands north of the well, by the market."
    }
    #key "*smith*" {
        "The smith works by the river. Follow the sound of the hammer."
    }
    #key "*moon*" {
        "Two moons cross our sky: Ilvessa the swift and Corvane the slow."
    }
    #key "*time*", "*hour*" {
        "By my reckoning it is [time]."
    }
    #key "*name*" {
        "I am _myname_, #a man/a woman# of _town_."
    }
    #key "*job*", "*work*" {
        "I am a _job_, and glad of it."
    }
    #key "*bye*", "*farewell*" {
        "Fare thee well, _toname_."
    }
}
