// The lists an invoice editor chooses from: the portfolio's clients and its catalogue services.
import { useMemo } from 'react';
import { http, seg } from '@/core/api';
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

/** A sales VAT code as the line editor offers it. */
export interface SalesVatCode {
  code: string;
  name: string;
  rate: number;
}

/** The business's sales VAT codes; empty while loading or when the load fails (no choice is shown then). */
export function useSalesVatCodes(portfolioId: Id): SalesVatCode[] {
  const loaded = useEntity(portfolioId === undefined ? null : ['vat', portfolioId, 'codes'], async () => {
    const reply = (await http.request(`/portfolios/${seg(portfolioId!)}/vat/codes`)) as {
      success?: boolean;
      data?: { codes?: (SalesVatCode & { direction: string })[] };
    };
    return reply.success === false ? [] : (reply.data?.codes ?? []);
  });
  return useMemo(() => (loaded.data ?? []).filter((c) => (c as { direction?: string }).direction === 'output'), [loaded.data]);
}
