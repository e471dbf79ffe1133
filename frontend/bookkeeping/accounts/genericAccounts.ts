// The baseline chart most small businesses start from, and the rows the dialog and wizard offer.
import { nextAccountCode, sameName, typeDigit, type AccountType, type LedgerAccount } from './accountRules';

export interface GenericAccount {
  name: string;
  type: AccountType;
  description: string;
}

const entry = (name: string, type: AccountType, description: string): GenericAccount => ({ name, type, description });

export const GENERIC_ACCOUNT_SET: GenericAccount[] = [
  entry('Bank Account', 'asset', 'Primary operating bank account'),
  entry('Petty Cash', 'asset', 'Small cash on hand for incidental expenses'),
  entry('Accounts Receivable', 'asset', 'Amounts owed by customers for credit sales'),
  entry('Inventory', 'asset', 'Goods held for sale'),
  entry('Prepaid Expenses', 'asset', 'Advance payments for services or goods not yet consumed'),
  entry('Fixed Assets', 'asset', 'Long-term tangible assets (equipment, furniture)'),
  entry('Accumulated Depreciation', 'asset', 'Contra asset reducing fixed asset carrying value'),
  entry('Accounts Payable', 'liability', 'Amounts owed to suppliers'),
  entry('Accrued Expenses', 'liability', 'Expenses incurred but not yet paid'),
  entry('VAT Payable', 'liability', 'Value-added tax collected and owed to tax authorities'),
  entry('Payroll Liabilities', 'liability', 'Net wages and taxes owed for payroll'),
  entry('Loans Payable', 'liability', 'Outstanding balances on business loans'),
  entry('Owner Capital', 'equity', 'Owner investments in the business'),
  entry('Retained Earnings', 'equity', 'Accumulated net profits kept in the business'),
  entry('Sales Revenue', 'revenue', 'Income from sale of goods'),
  entry('Service Revenue', 'revenue', 'Income from providing services'),
  entry('Other Income', 'revenue', 'Incidental or non-operational income sources'),
  entry('Cost Of Goods Sold', 'cost_of_sales', 'Direct costs of producing or purchasing goods sold'),
  entry('Rent Expense', 'expense', 'Cost of leasing premises'),
  entry('Utilities Expense', 'expense', 'Electricity, water, internet, and related utilities'),
  entry('Salaries Expense', 'expense', 'Employee compensation and wages'),
  entry('Payroll Taxes Expense', 'expense', 'Employer portion of payroll-related taxes'),
  entry('Marketing Expense', 'expense', 'Advertising, promotions, and marketing costs'),
  entry('Insurance Expense', 'expense', 'Business insurance premiums'),
  entry('Office Supplies Expense', 'expense', 'Consumable office materials'),
  entry('Professional Fees Expense', 'expense', 'Legal, accounting, and consulting fees'),
  entry('Depreciation Expense', 'expense', 'Periodic allocation of fixed asset cost'),
  entry('Bank Charges Expense', 'expense', 'Monthly bank fees and transaction charges'),
  entry('Travel Expense', 'expense', 'Business travel and accommodation costs'),
  entry('Salaries And Wages Expense', 'expense', 'Total compensation for employees (if separate from Salaries Expense)'),
  entry('Telephone And Internet Expense', 'expense', 'Telecommunications and internet service costs'),
  entry('Rent And Lease Expense', 'expense', 'Facility and equipment rental / lease payments'),
  entry('Electricity Expense', 'expense', 'Electric utility consumption'),
  entry('Water Expense', 'expense', 'Water and sanitation utility charges'),
  entry('Bank Service Charges Expense', 'expense', 'Service fees charged by financial institutions'),
  entry('Printing And Stationery Expense', 'expense', 'Printed materials and stationery supplies'),
  entry('Advertising Expense', 'expense', 'Paid advertising spend (if separated from Marketing Expense)'),
  entry('Accounting And Bookkeeping Expense', 'expense', 'External accounting & bookkeeping service costs'),
  entry('Software Subscriptions Expense', 'expense', 'Recurring SaaS / software license subscriptions'),
  entry('Interest Expense', 'expense', 'Cost of borrowing funds (loan / credit interest)'),
  // The accounts the documents post to (kept after the rows above, whose codes stay put).
  entry('VAT Output', 'liability', 'VAT charged on sales, owed to the revenue service'),
  entry('VAT Output Not Yet Due', 'liability', 'VAT on invoices not yet paid, on the payments basis'),
  entry('VAT Input', 'asset', 'VAT paid on purchases, claimable from the revenue service'),
  entry('Client Credit', 'liability', 'Credit held for clients: prepayments and overpayments'),
  entry('Payment Gateway Clearing', 'asset', 'Gateway payments not yet paid out to the bank'),
  entry('Payment Gateway Fees', 'expense', 'Fees the payment gateways keep'),
  entry('Employer UIF And SDL Expense', 'expense', "The employer's UIF contribution and the skills levy"),
  entry('Employer Fund Contributions Expense', 'expense', "The employer's pension, provident and medical contributions"),
  entry('PAYE Payable', 'liability', 'Employees tax withheld, owed to the revenue service'),
  entry('UIF Payable', 'liability', 'Employee and employer UIF owed'),
  entry('SDL Payable', 'liability', 'Skills development levy owed'),
  entry('Pension Fund Payable', 'liability', 'Pension deductions owed to the fund'),
  entry('Provident Fund Payable', 'liability', 'Provident deductions owed to the fund'),
  entry('Retirement Annuity Payable', 'liability', 'Retirement annuity deductions owed'),
  entry('Medical Aid Payable', 'liability', 'Medical aid deductions owed to the scheme'),
  entry('Union Fees Payable', 'liability', 'Union fees deducted and owed'),
  entry('Garnishee Orders Payable', 'liability', 'Garnishee order deductions owed'),
  entry('Other Deductions Payable', 'liability', 'Other payroll deductions owed'),
  entry('Employer Contributions Payable', 'liability', "The employer's fund contributions owed"),
  entry('Net Salaries Payable', 'liability', 'Net pay owed to employees until it is paid'),
  entry('Staff Loans', 'asset', 'Loans to employees, repaid through payroll'),
  entry('ETI Income', 'revenue', 'Employment tax incentive claimed'),
  entry('Opening Balance Equity', 'equity', 'The other side of opening balances'),
];

export type RowStatus = 'idle' | 'creating' | 'success' | 'error';

export interface GenericRow extends GenericAccount {
  key: string;
  code: string;
  duplicate: boolean;
  selected: boolean;
  status: RowStatus;
  error?: string;
  custom?: boolean;
}

/**
 * One row per baseline account: the type digit and 100 plus its position, unless an existing
 * account or an earlier row holds that code, in which case the next free code of the type.
 */
export function genericRows(existing: readonly LedgerAccount[]): GenericRow[] {
  const codes: { account_code: string }[] = existing.map((a) => ({ account_code: String(a.account_code ?? '') }));
  return GENERIC_ACCOUNT_SET.map((account, index) => {
    const preferred = `${typeDigit(account.type)}${100 + index}`;
    const code = codes.some((c) => c.account_code === preferred) ? nextAccountCode(account.type, codes) : preferred;
    codes.push({ account_code: code });
    const duplicate = existing.some((a) => sameName(a.account_name, account.name));
    return { ...account, key: `generic-${index}`, code, duplicate, selected: !duplicate, status: 'idle' };
  });
}

/** The body that creates a row's account. */
export function accountBody(row: Pick<GenericRow, 'code' | 'name' | 'type' | 'description'>) {
  return {
    account_code: row.code,
    account_name: row.name,
    account_type: row.type,
    parent_account_id: null,
    description: row.description,
    is_active: true,
  };
}
