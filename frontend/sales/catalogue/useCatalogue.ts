import { useState } from 'react';
import { requireSuccess } from '@/core/api';
import { useDebouncedValue } from '@/core/lib/useDebouncedValue';
import { useResource } from '@/core/lib/useResource';
import { catalogueApi, readEntries, readEntryPagination, readEntryTotals, readGroups, type EntryQuery } from './api';
import type { CatalogueEntry, CatalogueFilters, ServiceGroup } from './catalogueRules';

export const SEARCH_DELAY_MS = 300;

/**
 * The groups and one page of entries of the current portfolio's catalogue. The service searches,
 * filters and counts the whole catalogue; a new portfolio, search or filter starts at page 1.
 */
export function useCatalogue(portfolioId: string | number | undefined, filters: CatalogueFilters) {
  const search = useDebouncedValue(filters.search.trim(), SEARCH_DELAY_MS);
  const query: EntryQuery = {
    search: search || undefined,
    status: filters.status === 'all' ? undefined : filters.status,
    billing_type: filters.billing === 'all' ? undefined : filters.billing,
  };
  const key = JSON.stringify([portfolioId, query]);
  const [paging, setPaging] = useState({ key, page: 1 });
  const page = paging.key === key ? paging.page : 1;
  const setPage = (next: number) => setPaging({ key, page: next });

  const groups = useResource(
    portfolioId === undefined
      ? null
      : async () => readGroups(requireSuccess(await catalogueApi.groups.list(portfolioId), 'Failed to load service groups')),
    [portfolioId],
    { errorMessage: 'Failed to load service groups' },
  );
  const entries = useResource(
    portfolioId === undefined
      ? null
      : async () => {
          const reply = requireSuccess(
            await catalogueApi.entries.list(portfolioId, { ...query, page }),
            'Failed to load products',
          );
          return { entries: readEntries(reply), pagination: readEntryPagination(reply), totals: readEntryTotals(reply) };
        },
    [key, page],
    { errorMessage: 'Failed to load products' },
  );

  const setEntries = (update: (list: CatalogueEntry[]) => CatalogueEntry[]) =>
    entries.setData((previous) => previous && { ...previous, entries: update(previous.entries) });

  return {
    groups: groups.data ?? [],
    setGroups: (update: (list: ServiceGroup[]) => ServiceGroup[]) => groups.setData((previous) => update(previous ?? [])),
    entries: entries.data?.entries ?? [],
    setEntries,
    pagination: entries.data?.pagination ?? null,
    totals: entries.data?.totals ?? {},
    page,
    setPage,
    /** Nothing loaded yet for this portfolio. */
    loading: groups.data === undefined && groups.loading,
    loadingEntries: entries.loading,
    loadError: groups.error ?? entries.error,
    reload: () => {
      groups.reload();
      entries.reload();
    },
  };
}
