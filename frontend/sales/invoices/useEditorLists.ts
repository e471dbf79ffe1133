// The lists an invoice editor chooses from: the portfolio's clients and its catalogue services.
import { useMemo } from 'react';
import { useEntity } from '@/core/lib/useEntity';
import { useResource } from '@/core/lib/useResource';
import { catalogueApi, readEntries } from '@/sales/catalogue/api';
import { clientsApi } from '@/sales/clients/api';

type Id = string | number | undefined;

/** A failed load leaves the list empty (the editor still works without it). */
export function useClientList(portfolioId: Id, enabled = true) {
  const wanted = portfolioId !== undefined && enabled;
  const loaded = useEntity(wanted ? ['clients', portfolioId] : null, wanted ? () => clientsApi.list(portfolioId) : null);
  const clients = useMemo(() => (loaded.error ? [] : (loaded.data ?? [])), [loaded.data, loaded.error]);
  return { clients, loading: loaded.loading, reload: loaded.reload };
}

export function useServiceEntries(portfolioId: Id) {
  const loaded = useResource(
    portfolioId === undefined ? null : async () => readEntries(await catalogueApi.entries.list(portfolioId)),
    [portfolioId],
  );
  const entries = useMemo(() => (loaded.error ? [] : (loaded.data ?? [])), [loaded.data, loaded.error]);
  /** Opening a line's list with nothing loaded (and nothing loading) asks again. */
  const ensure = () => {
    if (entries.length === 0 && !loaded.loading) loaded.reload();
  };
  return { entries, loading: loaded.loading, ensure };
}
