// The townsfolk of the market square: warier of the notorious.
#fragment Sorvenmar, Market, townsfolk {
    #notoriety HOSTILE {
        #key "*hello*", "hey*", "*greetings*" {
            "Keep thy distance, cutthroat.",
            "Guards! No... just keep walking."
        }
    }
    #notoriety DEVOTED {
        #key "*hello*", "hey*", "*greetings*" {
            "An honour, _toname_! The whole town knows thy name."
        }
    }
    #key "*weather*", "*rain*" {
        "The sky turns as it will. We only carry our cloaks."
    }
    #key "*guard*" {
        "Call out and the guards will come running."
    }
}
