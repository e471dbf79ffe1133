import { useCallback, useEffect, useState } from 'react';
import { apiClient } from '@/core/api';
import {
  isSuccess,
  readEntries,
  readEntryPagination,
  readGroups,
  type CatalogueEntry,
  type Pagination,
  type ServiceGroup,
} from './catalogueRules';

/** The groups and one page of entries of the current portfolio's catalogue. */
export function useCatalogue(portfolioId: string | number | undefined) {
  const [groups, setGroups] = useState<ServiceGroup[]>([]);
  const [entries, setEntries] = useState<CatalogueEntry[]>([]);
  const [pagination, setPagination] = useState<Pagination | null>(null);
  const [page, setPage] = useState(1);
  const [loadingGroups, setLoadingGroups] = useState(false);
  const [loadingEntries, setLoadingEntries] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);

  const loadGroups = useCallback(async () => {
    if (portfolioId === undefined) return;
    setLoadingGroups(true);
    try {
      const wrapped = await apiClient.getProductCategories(portfolioId);
      if (!isSuccess(wrapped)) throw new Error('unsuccessful');
      setGroups(readGroups(wrapped));
    } catch {
      setLoadError('Failed to load service groups');
    } finally {
      setLoadingGroups(false);
    }
  }, [portfolioId]);

  const loadEntries = useCallback(async () => {
    if (portfolioId === undefined) return;
    setLoadingEntries(true);
    try {
      const wrapped = await apiClient.getProducts(portfolioId, page);
      if (!isSuccess(wrapped)) throw new Error('unsuccessful');
      setEntries(readEntries(wrapped));
      setPagination(readEntryPagination(wrapped));
    } catch {
      setLoadError('Failed to load products');
    } finally {
      setLoadingEntries(false);
    }
  }, [portfolioId, page]);

  // A new portfolio starts again at page 1.
  useEffect(() => {
    setPage(1);
  }, [portfolioId]);

  useEffect(() => {
    setLoadError(null);
    void loadGroups();
  }, [loadGroups]);

  useEffect(() => {
    void loadEntries();
  }, [loadEntries]);

  const reload = useCallback(() => {
    void loadGroups();
    void loadEntries();
  }, [loadGroups, loadEntries]);

  return {
    groups,
    setGroups,
    entries,
    setEntries,
    pagination,
    page,
    setPage,
    loading: loadingGroups || loadingEntries,
    loadError,
    reload,
  };
}
