-- Artikel und Buchbestände je Obergruppe (nur Miet- und Verkaufsartikel).
-- Das Ergebnis lässt sich mit [Ergebnis kopieren] in eine Tabelle einfügen.
select OBERGRUPPE, count(*) as ARTIKEL,
       sum(BESTANDSOLL + BESTANDNICHTDISP) as MIETE,
       sum(BESTANDAKTVERK) as VERKAUF
from mart
where ARTIKELART <= 2
group by OBERGRUPPE
order by OBERGRUPPE
GO
