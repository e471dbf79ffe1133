// What the work views choose from. A failed load leaves its list empty without a message.
import { useMemo } from 'react';
import { useResource } from '@/core/lib/useResource';
import { workApi } from '../api';
import type { ClientOption, EmployeeOption } from '../projects/projectRules';

type Id = string | number | undefined;

function useList<T>(portfolioId: Id, load: (p: string | number) => Promise<T[]>, enabled = true) {
  const resource = useResource(portfolioId === undefined || !enabled ? null : () => load(portfolioId), [portfolioId, enabled]);
  const list = useMemo(() => (resource.error ? [] : (resource.data ?? [])), [resource.data, resource.error]);
  return { list, loading: resource.loading, reload: resource.reload };
}

export const useClients = (portfolioId: Id, enabled = true) => useList<ClientOption>(portfolioId, workApi.listClients, enabled);
export const useEmployees = (portfolioId: Id, enabled = true) =>
  useList<EmployeeOption>(portfolioId, workApi.listEmployees, enabled);
