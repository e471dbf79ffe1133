// A fixed sample for looking at the client page without a service (?mock=1).
import type { ClientDetails } from './detailsRules';

export const MOCK_DETAILS: ClientDetails = {
  client: {
    id: 1,
    first_name: 'Thandi',
    last_name: 'Mokoena',
    company: 'Mokoena Holdings',
    email: 'thandi@example.co.za',
    phone: '+27 82 000 0000',
    city: 'Durban',
    country: 'South Africa',
    payment_terms: 30,
    is_active: true,
    portfolio_id: 1,
    company_name: 'Mokoena Holdings',
    address: '',
    state: '',
    zip_code: '',
    notes: '',
    tax_number: '',
    created_at: '2026-01-05T08:00:00Z',
    updated_at: '2026-01-05T08:00:00Z',
    version: 1,
  },
  invoices: [
    {
      id: 1,
      invoice_number: 'INV-000001',
      issue_date: '2025-03-01',
      due_date: '2025-03-08',
      total_amount: '1150.00',
      currency: 'ZAR',
      status: 'paid',
    },
    {
      id: 2,
      invoice_number: 'INV-000002',
      issue_date: '2025-03-05',
      due_date: '2025-03-12',
      total_amount: '575.00',
      currency: 'ZAR',
      status: 'sent',
    },
  ],
  services: [{ id: 1, name: 'Consulting', description: 'Hourly advice', unit_price: '500.00', currency: 'ZAR' }],
  financial_summary: {
    totals: { gross_billed: '1725.00', billed_paid: '1150.00', outstanding: '575.00' },
    counts: {
      total_invoices: 2,
      paid: { count: 1, amount: '1150.00' },
      pending: { count: 1, amount: '575.00' },
      draft: { count: 0, amount: '0.00' },
      overdue: { count: 0, amount: '0.00' },
    },
    dates: { last_invoice: '2025-03-05 14:30:00', last_payment: '2025-03-02' },
  },
};
