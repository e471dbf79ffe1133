/** Generation types (key, label) of the template and contract dialogs. */
export type TypeOption = readonly [key: string, label: string];

export const POLICY_TYPES: readonly TypeOption[] = [
  ['code_of_conduct', 'Code of Conduct'],
  ['disciplinary_policy', 'Disciplinary Policy'],
  ['leave_policy', 'Leave Policy'],
  ['remote_work_policy', 'Remote Work Policy'],
  ['health_safety_policy', 'Health & Safety Policy'],
  ['harassment_policy', 'Anti-Harassment Policy'],
  ['data_protection_policy', 'Data Protection Policy'],
  ['expense_policy', 'Expense Policy'],
];

export const CONTRACT_TEMPLATE_TYPES: readonly TypeOption[] = [
  ['employment_contract', 'Employment Contract'],
  ['service_agreement', 'Service Agreement'],
  ['nda', 'Non-Disclosure Agreement'],
  ['offer_letter', 'Offer Letter'],
  ['independent_contractor', 'Independent Contractor Agreement'],
  ['consulting_agreement', 'Consulting Agreement'],
];

export const EMPLOYEE_CONTRACT_TYPES: readonly TypeOption[] = [
  ['contract', 'Employment Contract'],
  ['offer_letter', 'Offer Letter'],
  ['termination_letter', 'Termination Letter'],
  ['promotion_letter', 'Promotion Letter'],
  ['probation_completion', 'Probation Completion'],
];

export const CLIENT_CONTRACT_TYPES: readonly TypeOption[] = [
  ['invoice', 'Invoice'],
  ['quote', 'Quote / Quotation'],
  ['proposal', 'Business Proposal'],
  ['service_agreement', 'Service Agreement'],
  ['nda', 'Non-Disclosure Agreement (NDA)'],
  ['payment_reminder', 'Payment Reminder'],
  ['project_completion', 'Project Completion Certificate'],
  ['welcome_letter', 'Welcome Letter'],
  ['engagement_letter', 'Engagement Letter'],
];

/** The placeholder person of template drafting: bracketed fields that placeholder filling replaces later. */
export const PLACEHOLDER_PERSON = {
  first_name: '[Employee First Name]',
  last_name: '[Employee Last Name]',
  email: '[Employee Email Address]',
  phone: '[Phone Number]',
  role: '[Job Title/Position]',
  department: '[Department]',
  employee_id: '[Employee ID]',
  start_date: '[Start Date]',
  amount: '[Salary/Amount]',
  address: '[Address]',
  city: '[City]',
  country: 'South Africa',
} as const;
