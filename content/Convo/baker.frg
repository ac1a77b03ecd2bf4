// The baker: talk of bread, kinder to friends than to strangers.
#fragment Sorvenmar, Baker, baker {
    #key "*bread*", "*food*", "*hungry*" {
        #sophistication low {
            "Bread! Warm bread!"
        }
        #sophistication medium {
            "The loaves come out at dawn; by noon only the crusts are left."
        }
        #sophistication high {
            "I bake before the first light, when the oven draws best."
        }
    }
    #key "*flour*", "*wheat*" {
        #attitude FRIENDLY, DEVOTED {
            "The mill by the south meadow grinds it; tell them I sent thee."
        }
        #attitude HOSTILE {
            "That is my business, not thine."
        }
    }
}
