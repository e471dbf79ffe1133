// The business's input VAT codes, offered on journal lines allocated to expenses and assets.
import { useEntity } from '@/core/lib/useEntity';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { vatApi, type VatCode } from './api';

export function useInputVatCodes(): VatCode[] {
  const { portfolioId } = usePortfolioScope();
  const codes = useEntity(portfolioId === undefined ? null : ['vat', portfolioId, 'codes'], () => vatApi.codes(portfolioId!));
  return (codes.data ?? []).filter((c) => c.direction === 'input');
}
