-- Aktuelle Erfassungen (Buchungsart 1) je Benutzer und Lagerort.
select BUCHUSER, LAGERORT, count(*) as BUCHUNGEN,
       sum(MENGE_MIETE) as MIETE, sum(MENGE_VERKAUF) as VERKAUF
from inventur
where BUCHART = 1
group by BUCHUSER, LAGERORT
order by BUCHUSER, LAGERORT
GO
