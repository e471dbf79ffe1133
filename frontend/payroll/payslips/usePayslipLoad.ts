// Loading one payslip for the payslip views, and the employer record they show.
import { useLocation } from 'react-router';
import { portfolioLogoUrl } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { isObject, type Json } from '@/core/lib/reply';
import { payslipsApi } from './api';
import { loadEmployee } from './EmployeePayslipsPanel';
import { findEmployeePayslip, readPayslip, type Payslip } from './payslipRules';

export class PayslipNotFound extends Error {}

export async function loadPayslipById(portfolioId: string | number, payslipId: string): Promise<Payslip> {
  const payslip = readPayslip(await payslipsApi.get(portfolioId, payslipId));
  if (!payslip) throw new PayslipNotFound('Payslip not found');
  return payslip;
}

/** The payslip a run number (or payslip number or id) names, among this employee's payslips only. */
export async function loadPayslipForRun(portfolioId: string | number, employeeKey: string, runId: string): Promise<Payslip> {
  const rows = (await payslipsApi.forEmployee(portfolioId, employeeKey)).items;
  const match = findEmployeePayslip(rows, runId);
  if (!match) throw new PayslipNotFound("Payslip not found. Tried the employee's payslips to resolve the run number.");
  return loadPayslipById(portfolioId, String(match.id));
}

export async function loadEmployeeFor(portfolioId: string | number, keys: unknown[]): Promise<Json | null> {
  for (const key of keys) if (key !== undefined && key !== null && String(key)) return loadEmployee(portfolioId, String(key));
  return null;
}

/** The current portfolio with its entry in the user's portfolio list (that entry's fields win). */
export function useEmployer(): { employer: Json; logoUrl: string; currency: string; portfolioId?: string | number } {
  const { currentPortfolio, availablePortfolios } = useAuth();
  const current = (currentPortfolio ?? {}) as Json;
  const entry = (availablePortfolios as unknown as Json[]).find((p) => p.id === current.id) ?? {};
  const employer = { ...current, ...entry };
  return {
    employer,
    logoUrl: portfolioLogoUrl(employer),
    currency: typeof employer.currency === 'string' && employer.currency ? employer.currency : 'ZAR',
    portfolioId: currentPortfolio?.id,
  };
}

/** A record handed over by the list that opened the view. */
export function useHandedOver(key: 'employee' | 'payslip'): Json | null {
  const location = useLocation();
  const state: unknown = location.state;
  return isObject(state) && isObject(state[key]) ? state[key] : null;
}
