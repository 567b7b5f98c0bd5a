<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv_SE" sourcelanguage="sv_SE">
<context>
    <name>BenchTable</name>
    <message>
        <source>Längre från cirkeln än avvikargränsen</source>
        <translation>Längre från cirkeln än avvikargränsen</translation>
    </message>
    <message>
        <source>Punkt</source>
        <translation>Punkt</translation>
    </message>
    <message>
        <source>Avvikelse</source>
        <translation>Avvikelse</translation>
    </message>
    <message>
        <source>med</source>
        <translation>med</translation>
    </message>
    <message>
        <source>Radnumret i indata</source>
        <translation>Radnumret i indata</translation>
    </message>
    <message>
        <source>Med i anpassningen</source>
        <translation>Med i anpassningen</translation>
    </message>
    <message>
        <source>Avståndet till centrum minus radien; sorteras efter storlek</source>
        <translation>Avståndet till centrum minus radien; sorteras efter storlek</translation>
    </message>
    <message>
        <source>Avvikelse, filtrerad</source>
        <translation>Avvikelse, filtrerad</translation>
    </message>
    <message>
        <source>Den filtrerade profilens avstånd till centrum minus radien, för de punkter metoden anpassade; för punkter utanför anpassningen de uppmätta. Sorteras efter storlek</source>
        <translation>Den filtrerade profilens avstånd till centrum minus radien, för de punkter metoden anpassade; för punkter utanför anpassningen de uppmätta. Sorteras efter storlek</translation>
    </message>
</context>
<context>
    <name>FigureBench</name>
    <message>
        <source>Vozedu – figur</source>
        <translation>Vozedu – figur</translation>
    </message>
    <message>
        <source>&amp;Metod</source>
        <translation>&amp;Metod</translation>
    </message>
    <message>
        <source>Minsta kvadrat</source>
        <translation>Minsta kvadrat</translation>
    </message>
    <message>
        <source>Hyper</source>
        <translation>Hyper</translation>
    </message>
    <message>
        <source>Kåsa</source>
        <translation>Kåsa</translation>
    </message>
    <message>
        <source>Minsta omskrivna</source>
        <translation>Minsta omskrivna</translation>
    </message>
    <message>
        <source>Största inskrivna</source>
        <translation>Största inskrivna</translation>
    </message>
    <message>
        <source>Minsta zon</source>
        <translation>Minsta zon</translation>
    </message>
    <message>
        <source>&amp;Designradie</source>
        <translation>&amp;Designradie</translation>
    </message>
    <message>
        <source>anpassad</source>
        <translation>anpassad</translation>
    </message>
    <message>
        <source>Tom: radien anpassas. Ett tal: bara centrum anpassas till en cirkel med den radien.</source>
        <translation>Tom: radien anpassas. Ett tal: bara centrum anpassas till en cirkel med den radien.</translation>
    </message>
    <message>
        <source>&amp;Avvikare bortom</source>
        <translation>&amp;Avvikare bortom</translation>
    </message>
    <message>
        <source>Ta med alla</source>
        <translation>Ta med alla</translation>
    </message>
    <message>
        <source>Hela figuren</source>
        <translation>Hela figuren</translation>
    </message>
    <message>
        <source>Kopiera CAD-rad</source>
        <translation>Kopiera CAD-rad</translation>
    </message>
    <message>
        <source>Kopiera resultat</source>
        <translation>Kopiera resultat</translation>
    </message>
    <message>
        <source>Spara…</source>
        <translation>Spara…</translation>
    </message>
    <message>
        <source>ingen gräns, eller auto</source>
        <translation>ingen gräns, eller auto</translation>
    </message>
    <message>
        <source>Tom: alla punkter används. Ett avstånd: punkter längre från cirkeln lämnas utanför. auto: avståndet ur avvikelsernas spridning.</source>
        <translation>Tom: alla punkter används. Ett avstånd: punkter längre från cirkeln lämnas utanför. auto: avståndet ur avvikelsernas spridning.</translation>
    </message>
    <message>
        <source>&amp;Filter, UPR</source>
        <translation>&amp;Filter, UPR</translation>
    </message>
    <message>
        <source>Tom: ofiltrerad. Ett tal: profilen runt minstakvadratcirkeln filtreras med Gaussfiltret med den gränsen i vågor per varv (UPR) innan metoden anpassar den. De vanliga gränserna är 15, 50, 150, 500 och 1500.</source>
        <translation>Tom: ofiltrerad. Ett tal: profilen runt minstakvadratcirkeln filtreras med Gaussfiltret med den gränsen i vågor per varv (UPR) innan metoden anpassar den. De vanliga gränserna är 15, 50, 150, 500 och 1500.</translation>
    </message>
    <message>
        <source>&amp;Polär</source>
        <translation>&amp;Polär</translation>
    </message>
    <message>
        <source>Rundhetsdiagrammet: profilens avvikelser från metodens cirkel förstorade runt centrum, med zonens cirklar och ringar av avvikelse.</source>
        <translation>Rundhetsdiagrammet: profilens avvikelser från metodens cirkel förstorade runt centrum, med zonens cirklar och ringar av avvikelse.</translation>
    </message>
</context>
<context>
    <name>FigureWindow</name>
    <message>
        <source>Radien måste vara ett positivt ändligt tal</source>
        <translation>Radien måste vara ett positivt ändligt tal</translation>
    </message>
    <message>
        <source>Avvikargränsen måste vara ett positivt ändligt tal</source>
        <translation>Avvikargränsen måste vara ett positivt ändligt tal</translation>
    </message>
    <message>
        <source>Okänd metod</source>
        <translation>Okänd metod</translation>
    </message>
    <message>
        <source>Färre än tre skilda punkter</source>
        <translation>Färre än tre skilda punkter</translation>
    </message>
    <message>
        <source>En koordinat är inte ett ändligt tal</source>
        <translation>En koordinat är inte ett ändligt tal</translation>
    </message>
    <message>
        <source>Alla punkter ligger på en linje</source>
        <translation>Alla punkter ligger på en linje</translation>
    </message>
    <message>
        <source>Färre än tre skilda punkter ligger inom avvikargränsen</source>
        <translation>Färre än tre skilda punkter ligger inom avvikargränsen</translation>
    </message>
    <message>
        <source>Punkterna inom avvikargränsen ligger på en linje</source>
        <translation>Punkterna inom avvikargränsen ligger på en linje</translation>
    </message>
    <message>
        <source>En designradie går bara med Minsta kvadrat</source>
        <translation>En designradie går bara med Minsta kvadrat</translation>
    </message>
    <message>
        <source>Största inskrivna cirkeln kunde inte bestämmas exakt för dessa punkter</source>
        <translation>Största inskrivna cirkeln kunde inte bestämmas exakt för dessa punkter</translation>
    </message>
    <message>
        <source>Minsta zonen kunde inte bestämmas exakt för dessa punkter</source>
        <translation>Minsta zonen kunde inte bestämmas exakt för dessa punkter</translation>
    </message>
    <message>
        <source>Bästa anpassningen är en rät linje: punkterna visar ingen krökning</source>
        <translation>Bästa anpassningen är en rät linje: punkterna visar ingen krökning</translation>
    </message>
    <message>
        <source>Den geometriska anpassningen konvergerade inte</source>
        <translation>Den geometriska anpassningen konvergerade inte</translation>
    </message>
    <message>
        <source>Punkterna ligger för långt isär för att anpassas med dubbel precision</source>
        <translation>Punkterna ligger för långt isär för att anpassas med dubbel precision</translation>
    </message>
    <message>
        <source>Radien är för stor för att dessa punkter ska kunna anpassas med dubbel precision</source>
        <translation>Radien är för stor för att dessa punkter ska kunna anpassas med dubbel precision</translation>
    </message>
    <message>
        <source>Färre än två skilda punkter</source>
        <translation>Färre än två skilda punkter</translation>
    </message>
    <message>
        <source>Okänt fel</source>
        <translation>Okänt fel</translation>
    </message>
    <message>
        <source>punkter</source>
        <translation>punkter</translation>
    </message>
    <message>
        <source>utanför anpassningen</source>
        <translation>utanför anpassningen</translation>
    </message>
    <message>
        <source>överhoppade rader</source>
        <translation>överhoppade rader</translation>
    </message>
    <message>
        <source>r inre</source>
        <translation>r inre</translation>
    </message>
    <message>
        <source>r yttre</source>
        <translation>r yttre</translation>
    </message>
    <message>
        <source>zonbredd</source>
        <translation>zonbredd</translation>
    </message>
    <message>
        <source>rundhet</source>
        <translation>rundhet</translation>
    </message>
    <message>
        <source>max avvikelse</source>
        <translation>max avvikelse</translation>
    </message>
    <message>
        <source>Anpassar…</source>
        <translation>Anpassar…</translation>
    </message>
    <message>
        <source>Ingen cirkel</source>
        <translation>Ingen cirkel</translation>
    </message>
    <message>
        <source>Kordametoden (Beräkna)</source>
        <translation>Kordametoden (Beräkna)</translation>
    </message>
    <message>
        <source>Kordametoden (Beräkna) läser koordinaterna med 7 siffror; använd anpassningen.</source>
        <translation>Kordametoden (Beräkna) läser koordinaterna med 7 siffror; använd anpassningen.</translation>
    </message>
    <message>
        <source>Spara figur</source>
        <translation>Spara figur</translation>
    </message>
    <message>
        <source>SVG-bild (*.svg);;PNG-bild (*.png);;DXF-ritning (*.dxf);;Punkttabell, CSV (*.csv)</source>
        <translation>SVG-bild (*.svg);;PNG-bild (*.png);;DXF-ritning (*.dxf);;Punkttabell, CSV (*.csv)</translation>
    </message>
    <message>
        <source>Punkter: </source>
        <translation>Punkter: </translation>
    </message>
    <message>
        <source>Utanför anpassningen: </source>
        <translation>Utanför anpassningen: </translation>
    </message>
    <message>
        <source>Avvikelse ×</source>
        <translation>Avvikelse ×</translation>
    </message>
    <message>
        <source>Centrum</source>
        <translation>Centrum</translation>
    </message>
    <message>
        <source>Minsta kvadrat</source>
        <translation>Minsta kvadrat</translation>
    </message>
    <message>
        <source>Kåsa, algebraisk</source>
        <translation>Kåsa, algebraisk</translation>
    </message>
    <message>
        <source>Hyper, algebraisk</source>
        <translation>Hyper, algebraisk</translation>
    </message>
    <message>
        <source>Minsta omskrivna</source>
        <translation>Minsta omskrivna</translation>
    </message>
    <message>
        <source>Största inskrivna</source>
        <translation>Största inskrivna</translation>
    </message>
    <message>
        <source>Minsta zon</source>
        <translation>Minsta zon</translation>
    </message>
    <message>
        <source>Filtrets gräns måste vara ett positivt ändligt tal</source>
        <translation>Filtrets gräns måste vara ett positivt ändligt tal</translation>
    </message>
    <message>
        <source>Punkterna går inte runt sitt centrum (en lucka större än en åttondels varv): ingen sluten profil</source>
        <translation>Punkterna går inte runt sitt centrum (en lucka större än en åttondels varv): ingen sluten profil</translation>
    </message>
    <message>
        <source>avvikargräns</source>
        <translation>avvikargräns</translation>
    </message>
    <message>
        <source>ofiltrerad</source>
        <translation>ofiltrerad</translation>
    </message>
    <message>
        <source>avvikelse</source>
        <translation>avvikelse</translation>
    </message>
    <message>
        <source>Ofiltrerad</source>
        <translation>Ofiltrerad</translation>
    </message>
    <message>
        <source>Förstoring ×</source>
        <translation>Förstoring ×</translation>
    </message>
    <message>
        <source>Ringar: </source>
        <translation>Ringar: </translation>
    </message>
    <message>
        <source>Profil: %1 punkter</source>
        <translation>Profil: %1 punkter</translation>
    </message>
    <message>
        <source>Gauss %1 UPR</source>
        <translation>Gauss %1 UPR</translation>
    </message>
    <message>
        <source>filter</source>
        <translation>filter</translation>
    </message>
    <message>
        <source>, profilen först omsamplad till lika vinkelsteg</source>
        <translation>, profilen först omsamplad till lika vinkelsteg</translation>
    </message>
    <message>
        <source>planhet</source>
        <translation>planhet</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Spara</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>Spara alla</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öppna</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Ja till &amp;alla</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nej</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;ej till alla</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Avbryt</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Försök igen</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorera</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Stäng</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Avbryt</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Förkasta</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hjälp</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Verkställ</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Återställ</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>Återställ standardvärden</translation>
    </message>
</context>
<context>
    <name>TFcirc</name>
    <message>
        <source>Visa figur</source>
        <translation>Visa figur</translation>
    </message>
</context>
</TS>
