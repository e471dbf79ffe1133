// The catalogue entries the invoice and quote editors link their lines to (ServicePicker's data).
import { apiClient } from '@/core/api';
import { readEntries, type CatalogueEntry } from './catalogueRules';

/** The first page of the portfolio's catalogue entries; editors use only this page. */
export async function loadCatalogueEntries(portfolioId: string | number): Promise<CatalogueEntry[]> {
  return readEntries(await apiClient.getProducts(portfolioId, 1));
}

/** Entries whose name contains the search text, case-insensitively (ServicePicker's filter). */
export function matchCatalogueEntries(entries: CatalogueEntry[], search: string): CatalogueEntry[] {
  const needle = search.trim().toLowerCase();
  return entries.filter((entry) => entry.name.toLowerCase().includes(needle));
}
